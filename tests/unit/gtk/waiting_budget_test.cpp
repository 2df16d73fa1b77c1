#include "gtk/waiting_budget.hpp"

#include <gtest/gtest.h>

namespace skiff::gtk::bridge {
namespace {

TEST(WaitingBudget, ManySmallCallsFitAndOnlyWhatWouldPassTheLimitIsRefused) {
    WaitingBudget budget(64 * 1024 * 1024);
    // A burst of 10,000 small calls all waits at once.
    for (int i = 0; i < 10'000; ++i)
        ASSERT_TRUE(budget.take(1, 1024 + 40)) << i;
    // Three 15 MiB requests fit beside its 10 MiB, the fourth does not, and costs nothing.
    const std::uint64_t big = 15u * 1024 * 1024;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(budget.take(1, big));
    const auto held = budget.waiting(1);
    EXPECT_FALSE(budget.take(1, big));
    EXPECT_EQ(budget.waiting(1), held);
    // Another page has a budget of its own.
    EXPECT_TRUE(budget.take(2, big));
    // Answers give the bytes back; then the big call fits again.
    budget.give_back(1, big);
    EXPECT_TRUE(budget.take(1, big));
}

TEST(WaitingBudget, NoCallLargerThanTheLimitAndNoWrapAround) {
    WaitingBudget budget(100);
    EXPECT_FALSE(budget.take(1, 101));
    EXPECT_TRUE(budget.take(1, 100));
    EXPECT_FALSE(budget.take(1, 1));
    EXPECT_FALSE(budget.take(1, UINT64_MAX)); // would wrap past zero if added first
    budget.give_back(1, 100);
    EXPECT_EQ(budget.waiting(1), 0u);
    budget.give_back(1, 5); // more than is held: nothing goes below zero
    EXPECT_TRUE(budget.take(1, 100));
}

} // namespace
} // namespace skiff::gtk::bridge
