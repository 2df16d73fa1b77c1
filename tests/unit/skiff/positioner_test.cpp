/*
 * Tests where the positioner places a window. position_on_monitor computes a top-left corner from
 * the monitor's origin and size and the window's size. place_window reads the window's outer size
 * and current monitor from the harness and moves the window to that corner.
 */
#include "skiff/plugins/positioner.hpp"
#include "test_app.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

using positioner::Position;

TEST(Positioner, CentreHalvesEachSizeOnItsOwn) {
    struct Case {
        PhysicalPosition monitor;
        PhysicalSize window;
        PhysicalPosition expected;
    };
    // Each size is halved with integer division before subtracting: a 617-wide window gives 960 -
    // 308 = 652, and 469 high gives 540 - 234 = 306, whereas halving the gap of 1303 would give
    // 651.
    const Case cases[] = {
        {{0, 0}, {617, 469}, {652, 306}},
        {{-1920, 0}, {617, 469}, {-1268, 306}},
        {{0, 0}, {600, 430}, {660, 325}},
        {{100, 50}, {1920, 1080}, {100, 50}},
    };
    for (const auto& [origin, window, expected] : cases) {
        // Only the origin changes; every monitor here is 1920x1080 at scale 1.
        Monitor monitor{"m", origin, {1920, 1080}, 1.0};
        EXPECT_EQ(positioner::position_on_monitor(Position::Center, monitor, window), expected);
    }
}

TEST(Positioner, CornersAndEdges) {
    // Corners use the full gap: bottom right is 10 + 1000 - 101 = 909 and 20 + 800 - 51 = 769, and
    // top centre x is 10 + 500 - 50 = 460.
    Monitor monitor{"m", {10, 20}, {1000, 800}, 1.0};
    PhysicalSize window{101, 51};
    EXPECT_EQ(positioner::position_on_monitor(Position::TopLeft, monitor, window),
              (PhysicalPosition{10, 20}));
    EXPECT_EQ(positioner::position_on_monitor(Position::BottomRight, monitor, window),
              (PhysicalPosition{909, 769}));
    EXPECT_EQ(positioner::position_on_monitor(Position::TopCenter, monitor, window),
              (PhysicalPosition{460, 20}));
}

TEST(Positioner, PlaceWindowUsesTheOuterSizeOnTheCurrentMonitor) {
    auto harness = testing::start(builder_new());
    // With these extents the outer size is 617x469 instead of 600x430, which is why the centred
    // corner below is -1268, 306.
    harness.set_frame_extents(17, 39);
    harness.set_monitor({"wide", {-1920, 0}, {1920, 1080}, 1.0});
    auto window = *harness.app().find_webview_window("main");
    ASSERT_TRUE(positioner::place_window(window, Position::Center));
    EXPECT_EQ(harness.window("main").outer_position, (PhysicalPosition{-1268, 306}));

    // When current_monitor fails, place_window reports an error.
    harness.fail_operation("main", "current_monitor");
    EXPECT_FALSE(positioner::place_window(window, Position::Center));
}

} // namespace
} // namespace skiff
