/*
 * Checks that window and webview commands answer about the calling window, or about the window
 * named by a `label` argument. Window state is set through the app's own window handle. Monitors,
 * cursor, theme, frame extents and failing operations are set through the harness. Monitor answers
 * are compared with `monitor_json`, which builds the JSON shape the commands return.
 */
#include "page_api.hpp"

namespace skiff {
namespace {

using testing::PageApi;

// `side` covers x 1920 to 3199 and y -200 to 823, with scale 2; `primary` covers x 0 to 1919 and y
// 0 to 1079.
const Monitor primary{"primary", {0, 0}, {1920, 1080}, 1.0};
const Monitor side{"side", {1920, -200}, {1280, 1024}, 2.0};

// The scale factor goes under the camelCase key "scaleFactor".
Json monitor_json(const Monitor& monitor) {
    return {{"name", monitor.name},
            {"position", {{"x", monitor.position.x}, {"y", monitor.position.y}}},
            {"size", {{"width", monitor.size.width}, {"height", monitor.size.height}}},
            {"scaleFactor", monitor.scale_factor}};
}

TEST(WindowQueries, AnswerTheCallingWindowsState) {
    PageApi api;
    auto main = *api.harness.app().find_webview_window("main");
    ASSERT_TRUE(main.set_outer_position({40, 30}));
    ASSERT_TRUE(main.set_fullscreen(true));
    ASSERT_TRUE(main.set_resizable(false));
    ASSERT_TRUE(main.set_focus());
    // The extents add 10 to the width and 20 to the height, so the 600×430 inner size gives a
    // 610×450 outer size.
    api.harness.set_frame_extents(10, 20);

    EXPECT_EQ(api.ok("plugin:window|title"), "Test");
    EXPECT_EQ(api.ok("plugin:window|outer_position"), (Json{{"x", 40}, {"y", 30}}));
    EXPECT_EQ(api.ok("plugin:window|inner_size"), (Json{{"width", 600}, {"height", 430}}));
    EXPECT_EQ(api.ok("plugin:window|outer_size"), (Json{{"width", 610}, {"height", 450}}));
    EXPECT_EQ(api.ok("plugin:window|scale_factor"), 1.0);
    EXPECT_EQ(api.ok("plugin:window|is_fullscreen"), true);
    EXPECT_EQ(api.ok("plugin:window|is_resizable"), false);
    EXPECT_EQ(api.ok("plugin:window|is_focused"), true);
    EXPECT_EQ(api.ok("plugin:window|is_visible"), true);
    EXPECT_EQ(api.ok("plugin:window|is_maximized"), false);
    // The same questions of another window by its label.
    EXPECT_EQ(api.ok("plugin:window|title", {{"label", "other"}}), "Other");
    EXPECT_EQ(api.ok("plugin:window|is_focused", {{"label", "other"}}), false);
    // An unknown label gives an error reply, not an answer about the caller.
    EXPECT_EQ(api.error("plugin:window|title", {{"label", "ghost"}}), "window `ghost` not found");
}

TEST(WindowQueries, BackendFailuresAreErrorReplies) {
    PageApi api;
    // The named operation fails, and the reply reads "<operation> failed on window `<label>`".
    api.harness.fail_operation("main", "title");
    EXPECT_EQ(api.error("plugin:window|title"), "title failed on window `main`");
}

TEST(WindowQueries, MonitorsCursorAndTheme) {
    PageApi api;
    api.harness.set_monitor(primary);
    api.harness.add_monitor(side);
    api.harness.set_cursor_position({2000, 10});
    api.harness.set_theme(Theme::dark);

    EXPECT_EQ(api.ok("plugin:window|available_monitors"),
              (Json{monitor_json(primary), monitor_json(side)}));
    EXPECT_EQ(api.ok("plugin:window|primary_monitor"), monitor_json(primary));
    // The cursor is on `side`, yet the current monitor is `primary`: the answer does not follow
    // the cursor.
    EXPECT_EQ(api.ok("plugin:window|current_monitor"), monitor_json(primary));
    EXPECT_EQ(api.ok("plugin:window|cursor_position"), (Json{{"x", 2000}, {"y", 10}}));
    EXPECT_EQ(api.ok("plugin:window|theme"), "dark");

    struct Point {
        double x, y;
        Json expected;
    };
    // The ends are exclusive: 1919.5 is still on primary, and 3199,823 is the last point of side.
    // -1,0 and 1920,824 lie on no monitor and give null.
    for (const auto& point :
         {Point{0, 0, monitor_json(primary)}, Point{1919.5, 1079, monitor_json(primary)},
          Point{1920, -200, monitor_json(side)}, Point{3199, 823, monitor_json(side)},
          Point{-1, 0, nullptr}, Point{1920, 824, nullptr}})
        EXPECT_EQ(api.ok("plugin:window|monitor_from_point", {{"x", point.x}, {"y", point.y}}),
                  point.expected)
            << point.x << "," << point.y;
}

TEST(WindowQueries, AWindowsOwnThemeOverridesTheDesktops) {
    auto context = testing::two_window_context();
    // Window 1 is "other"; its own dark theme wins over the desktop's light theme, while "main"
    // follows the desktop.
    context.configuration.app.windows[1].theme = Theme::dark;
    PageApi api(testing::client_plugins(), std::move(context));
    api.harness.set_theme(Theme::light);
    EXPECT_EQ(api.ok("plugin:window|theme"), "light");
    EXPECT_EQ(api.ok("plugin:window|theme", {}, "other"), "dark");
}

TEST(WindowCommands, ToggleMaximizeFlipsAMaximisableWindowOnly) {
    PageApi api;
    const auto& record = api.harness.window("main");
    api.ok("plugin:window|internal_toggle_maximize");
    EXPECT_TRUE(record.maximized);
    api.ok("plugin:window|internal_toggle_maximize");
    EXPECT_FALSE(record.maximized);

    auto main = *api.harness.app().find_webview_window("main");
    // With maximizing disabled, the toggle only reads the state: the last recorded operation is
    // `is_maximized`, so nothing changed after it.
    ASSERT_TRUE(main.set_maximizable(false));
    api.ok("plugin:window|internal_toggle_maximize");
    EXPECT_FALSE(record.maximized);
    EXPECT_EQ(record.operations.back(), "is_maximized");
}

TEST(WindowCommands, SetTitleTitlesTheCallerOrTheNamedWindow) {
    PageApi api;
    // Non-ASCII titles are kept as given.
    api.ok("plugin:window|set_title", {{"title", "游戏 1"}});
    api.ok("plugin:window|set_title", {{"title", "Two"}, {"label", "other"}});
    EXPECT_EQ(api.harness.window("main").title, "游戏 1");
    EXPECT_EQ(api.harness.window("other").title, "Two");
}

TEST(WebviewCommands, TheWebViewFillsItsWindow) {
    PageApi api;
    auto main = *api.harness.app().find_webview_window("main");
    ASSERT_TRUE(main.set_outer_position({5, 6}));
    // The webview reports its window's outer position and its inner size, 600×430.
    EXPECT_EQ(api.ok("plugin:webview|webview_position"), (Json{{"x", 5}, {"y", 6}}));
    EXPECT_EQ(api.ok("plugin:webview|webview_size"), (Json{{"width", 600}, {"height", 430}}));
}

TEST(WebviewCommands, DevtoolsToggle) {
    PageApi api;
    api.ok("plugin:webview|internal_toggle_devtools");
    EXPECT_TRUE(api.harness.window("main").devtools_open);
    api.ok("plugin:webview|internal_toggle_devtools");
    EXPECT_FALSE(api.harness.window("main").devtools_open);
    // After the failure is set, the toggle fails with the operation and window named in the error.
    api.harness.fail_operation("main", "toggle_devtools");
    EXPECT_EQ(api.error("plugin:webview|internal_toggle_devtools"),
              "toggle_devtools failed on window `main`");
}

} // namespace
} // namespace skiff
