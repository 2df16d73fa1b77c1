/*
 * Checks the bookkeeping of grabbed key combinations, which maps a key and exact modifier mask to
 * a shortcut id. It reports each physical press once and its release once, ignoring repeats and
 * later modifier changes. The fixture grabs one Alt combination and two combinations of one key,
 * with and without Control.
 */
#include "gtk/shortcuts.hpp"

#include <gtest/gtest.h>

namespace {

using skiff::gtk::GrabbedKeys;

// The key numbers only need to be distinct; the bookkeeping compares them and never interprets
// them.
constexpr unsigned key_a = 38;
constexpr unsigned key_f11 = 95;
// X's modifier bits; the bookkeeping only compares them.
constexpr unsigned ShiftMask = 1u << 0;
constexpr unsigned ControlMask = 1u << 2;
constexpr unsigned Mod1Mask = 1u << 3;

class GrabbedKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(keys.add(1, {key_a, Mod1Mask}));
        ASSERT_TRUE(keys.add(2, {key_f11, 0}));
        ASSERT_TRUE(keys.add(3, {key_f11, ControlMask}));
    }
    GrabbedKeys keys;
};

// While a key is held, further presses report nothing, even with the modifier gone, until the
// release reports the id once.
TEST_F(GrabbedKeysTest, OnePressAndOneReleasePerPhysicalPress) {
    EXPECT_EQ(keys.press(key_a, Mod1Mask), 1u);
    // Auto-repeat while held, also after Alt came up first.
    EXPECT_EQ(keys.press(key_a, Mod1Mask), std::nullopt);
    EXPECT_EQ(keys.press(key_a, 0), std::nullopt);
    EXPECT_EQ(keys.release(key_a), 1u);
    EXPECT_EQ(keys.release(key_a), std::nullopt);
    EXPECT_EQ(keys.press(key_a, Mod1Mask), 1u);
}

// An extra Shift or a missing Alt is no match, and a release without a matched press reports
// nothing.
TEST_F(GrabbedKeysTest, ModifiersMustMatchExactly) {
    EXPECT_EQ(keys.press(key_a, Mod1Mask | ShiftMask), std::nullopt);
    EXPECT_EQ(keys.press(key_a, 0), std::nullopt);
    EXPECT_EQ(keys.release(key_a), std::nullopt);
}

// The held press stays tied to the combination it matched, so releasing Control first does not
// switch it to the bare-key shortcut.
TEST_F(GrabbedKeysTest, CombinationsOfOneKeyAreTold) {
    EXPECT_EQ(keys.press(key_f11, ControlMask), 3u);
    EXPECT_EQ(keys.press(key_f11, 0), std::nullopt) << "a repeat after Ctrl came up";
    EXPECT_EQ(keys.release(key_f11), 3u);
    EXPECT_EQ(keys.press(key_f11, 0), 2u);
    EXPECT_EQ(keys.release(key_f11), 2u);
}

// A combination can be added only once; removing it frees it for a new id.
TEST_F(GrabbedKeysTest, ACombinationIsTakenOnce) {
    EXPECT_FALSE(keys.add(4, {key_a, Mod1Mask}));
    keys.remove({key_a, Mod1Mask});
    EXPECT_EQ(keys.press(key_a, Mod1Mask), std::nullopt);
    EXPECT_TRUE(keys.add(4, {key_a, Mod1Mask}));
    EXPECT_EQ(keys.press(key_a, Mod1Mask), 4u);
}

// Removing a combination while it is held drops the held state, so its release is not reported.
TEST_F(GrabbedKeysTest, RemovingAHeldCombinationForgetsThePress) {
    ASSERT_EQ(keys.press(key_f11, 0), 2u);
    keys.remove({key_f11, 0});
    EXPECT_FALSE(keys.is_held(key_f11));
    EXPECT_EQ(keys.release(key_f11), std::nullopt);
}

} // namespace
