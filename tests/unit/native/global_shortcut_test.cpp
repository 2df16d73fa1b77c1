/*
 * Drives handle_global_shortcut against a headless harness that records window state and each
 * window operation, to test the F11, Esc and Alt+A keys. The fixture starts the program anew for
 * each test. press sends a pressed event straight to the handler, while press_shortcut and
 * release_shortcut go through the harness, where the keys act only after a game page has loaded.
 * Tests set window flags through the handle, press, then read the recorded window. The harness can
 * make a named operation fail, to check fallbacks on failed queries and panics on failed actions.
 */
#include "build_settings.hpp"
#include "page_load.hpp"
#include "skiff/json.hpp"
#include "vantorra_test_app.hpp"

#include <gtest/gtest.h>
#include <string>

namespace vantorra {
namespace {

using skiff::global_shortcut::ShortcutEvent;
using skiff::global_shortcut::ShortcutState;
using skiff::headless::Harness;

class GlobalShortcut : public testing::Test {
  protected:
    GlobalShortcut() : app_(test::start_program()) {}

    // window() reads the harness's record of main, while handle() gives a live handle for setting
    // its state before a press.
    const skiff::headless::WindowRecord& window() const { return app_.window("main"); }
    skiff::WebviewWindow handle() const { return test::main_window(app_); }

    // Calls the handler directly with a pressed event, so no game page is needed, unlike presses
    // routed through the harness.
    void press(std::string_view text) {
        handle_global_shortcut(app_.app(), test::shortcut(text),
                               ShortcutEvent{0, ShortcutState::pressed});
    }

    Harness app_;
};

TEST_F(GlobalShortcut, FullScreenKeysOverTheWindowsStates) {
    struct Case {
        const char* key;
        bool maximisable;
        bool full_screen_before;
        bool full_screen_after;
    };
    // F11 toggles full screen only on a maximisable window, and a modifier still counts as F11;
    // Esc leaves full screen only on a maximisable window. The rows run in sequence on one window,
    // so each sets both flags afresh first.
    for (const auto& [key, maximisable, before, after] : {
             Case{"f11", true, false, true},
             Case{"f11", true, true, false},
             Case{"f11", false, false, false},
             Case{"ctrl+f11", true, false, true},
             Case{"escape", true, true, false},
             Case{"escape", true, false, false},
             Case{"escape", false, true, true},
             Case{"shift+escape", true, true, false},
         }) {
        ASSERT_TRUE(handle().set_maximizable(maximisable));
        ASSERT_TRUE(handle().set_fullscreen(before));

        press(key);
        EXPECT_EQ(window().fullscreen, after)
            << key << " maximisable " << maximisable << " full screen " << before;
    }
}

TEST_F(GlobalShortcut, FailedQueriesFallBackAsDocumented) {
    ASSERT_TRUE(handle().set_maximizable(true));
    ASSERT_TRUE(handle().set_fullscreen(true));
    // With is_fullscreen failing, F11 treats the state as unknown and sets full screen although
    // the window already was; Esc leaves full screen without asking.
    app_.fail_operation("main", "is_fullscreen");
    press("f11");
    EXPECT_TRUE(window().fullscreen) << "an unknown state aims for full screen";
    press("escape");
    EXPECT_FALSE(window().fullscreen) << "Esc does not need the full-screen query";

    app_.clear_failures("main");
    ASSERT_TRUE(handle().set_fullscreen(true));
    // With is_maximizable failing, the window counts as not maximisable, so neither F11 nor Esc
    // changes full screen, while Alt+A still hides it.
    app_.fail_operation("main", "is_maximizable");
    press("f11");
    press("escape");
    EXPECT_TRUE(window().fullscreen) << "an unknown maximisable state counts as no";
    press("alt+a");
    EXPECT_FALSE(window().visible) << "Alt+A does not need the maximisable query";

    app_.clear_failures("main");
    // With is_visible failing, Alt+A shows and focuses the window, which here was hidden anyway.
    app_.fail_operation("main", "is_visible");
    ASSERT_TRUE(handle().hide());
    press("alt+a");
    EXPECT_TRUE(window().visible) << "an unknown visibility shows the window";
    EXPECT_TRUE(window().focused);
}

TEST_F(GlobalShortcut, AltAHidesAndBringsBackWindowMain) {
    // Alt+A toggles: a visible window is hidden, a hidden one is shown and focused.
    ASSERT_TRUE(window().visible);
    press("alt+a");
    EXPECT_FALSE(window().visible);
    press("alt+a");
    EXPECT_TRUE(window().visible);
    EXPECT_TRUE(window().focused);
}

TEST_F(GlobalShortcut, OtherCombinationsAndReleasesDoNothing) {
    ASSERT_TRUE(handle().set_maximizable(true));
    // Near misses of Alt+A and an unbound key each make the two state queries and nothing more; a
    // release event makes no query at all.
    for (const char* text : {"alt+shift+a", "ctrl+alt+a", "a", "alt+b", "f12"}) {
        const auto operations_before = window().operations.size();
        press(text);
        // Only the operations logged after this press are compared.
        const std::vector<std::string> made(window().operations.begin() + operations_before,
                                            window().operations.end());
        EXPECT_EQ(made, (std::vector<std::string>{"is_maximizable", "is_fullscreen"})) << text;
    }

    const auto operations_before = window().operations.size();
    handle_global_shortcut(app_.app(), test::shortcut("alt+a"),
                           ShortcutEvent{0, ShortcutState::released});
    EXPECT_EQ(window().operations.size(), operations_before) << "a release asks nothing";
    EXPECT_TRUE(window().visible);
}

// The maximisable and full-screen states are read on every press before the key is matched; Alt+A
// then reads visibility.
TEST_F(GlobalShortcut, BothStateQueriesComeOnEveryPressBeforeTheKey) {
    const auto operations_before = window().operations.size();
    press("alt+a");
    const std::vector<std::string> made(window().operations.begin() + operations_before,
                                        window().operations.end());
    ASSERT_GE(made.size(), 3u);
    EXPECT_EQ(made[0], "is_maximizable");
    EXPECT_EQ(made[1], "is_fullscreen");
    EXPECT_EQ(made[2], "is_visible");
}

TEST_F(GlobalShortcut, ACombinationAPageRegisteredReachesTheHandlerAndActsByItsKey) {
    const std::string game = "https://" + std::string(settings::site_host) + "/g.php?is_client=1";
    // Loading a game page makes the window maximisable, so the key can toggle full screen.
    app_.load_page("main", game, skiff::PageLoadPhase::finished);
    // The page registers Ctrl+F11 through the plugin command; its presses then reach the same
    // handler, which acts by key, so Ctrl+F11 toggles like F11 and the release in between changes
    // nothing.
    const skiff::Json request{
        {"cmd", "plugin:global-shortcut|register"},
        {"args", {{"shortcuts", {"Ctrl+F11"}}, {"handler", 1}}},
    };
    const auto reply = app_.invoke("main", game, request.dump());
    ASSERT_TRUE(reply.value) << reply.value.error().text();

    app_.press_shortcut(test::shortcut("ctrl+f11"));
    app_.release_shortcut(test::shortcut("ctrl+f11"));
    EXPECT_TRUE(window().fullscreen);
    app_.press_shortcut(test::shortcut("ctrl+f11"));
    EXPECT_FALSE(window().fullscreen);
}

// Before any game page, presses through the harness change nothing; after the first game page
// loads they act.
TEST_F(GlobalShortcut, KeysActOnlyFromTheFirstGamePageOn) {
    ASSERT_TRUE(handle().set_maximizable(true));
    app_.press_shortcut(test::shortcut("f11"));
    app_.press_shortcut(test::shortcut("alt+a"));
    EXPECT_FALSE(window().fullscreen);
    EXPECT_TRUE(window().visible);

    app_.load_page("main", "https://" + std::string(settings::site_host) + "/g.php?is_client=1",
                   skiff::PageLoadPhase::finished);
    app_.press_shortcut(test::shortcut("f11"));
    app_.release_shortcut(test::shortcut("f11"));
    EXPECT_TRUE(window().fullscreen);
    app_.press_shortcut(test::shortcut("alt+a"));
    EXPECT_FALSE(window().visible);
}

// Death cases: no window labelled main, or a failing action (set_fullscreen for F11, hide or
// set_focus for Alt+A), ends the process with a panic.
TEST(GlobalShortcutDeathTest, MissingWindowOrFailedOperationIsAPanic) {
    EXPECT_DEATH(
        {
            const auto app = test::start_without_hooks(test::window_labelled("other"));
            handle_global_shortcut(app.app(), test::shortcut("alt+a"),
                                   ShortcutEvent{0, ShortcutState::pressed});
        },
        "window \"main\" not found");
    struct Case {
        const char* key;
        const char* operation;
    };
    for (const auto& [key, operation] :
         {Case{"f11", "set_fullscreen"}, Case{"alt+a", "hide"}, Case{"alt+a", "set_focus"}}) {
        EXPECT_DEATH(
            {
                auto app = test::start_program();
                auto window = test::main_window(app);
                static_cast<void>(window.set_maximizable(true));
                if (std::string_view(operation) == "set_focus")
                    static_cast<void>(window.hide());
                app.fail_operation("main", operation);
                handle_global_shortcut(app.app(), test::shortcut(key),
                                       ShortcutEvent{0, ShortcutState::pressed});
            },
            "panicked at")
            << key << " " << operation;
    }
}

} // namespace
} // namespace vantorra
