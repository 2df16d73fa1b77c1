/*
 * Drives the tray's menu items and icon clicks through the headless harness. It checks their
 * effects on window "main", the process-wide webview_muted flag, started processes, dialogs and
 * the exit code. The TrayMenu and TrayIconClicks fixtures each start the whole program, and death
 * tests pin which failed operations panic. FakeEngine and FakeNativeWebview let
 * toggle_webview_mute run on its own: the native fake records webview_muted when the engine view
 * is requested, and the engine logs each set_muted call.
 */
#include "build_settings.hpp"
#include "tray.hpp"
#include "vantorra_test_app.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantorra {
namespace {

using skiff::headless::Harness;

class TrayMenu : public testing::Test {
  protected:
    TrayMenu() : app_(test::start_program()) {}

    const skiff::headless::WindowRecord& window() const { return app_.window("main"); }
    skiff::WebviewWindow handle() const { return test::main_window(app_); }
    // Finds "mute" by id rather than position and fails the test if the menu lacks it.
    bool mute_checked() const {
        for (const auto& item : app_.trays().at(0).spec.menu->items())
            if (item.id() == "mute")
                return item.is_checked();
        ADD_FAILURE() << "no mute item";
        return false;
    }

    Harness app_;
};

// While the window is not maximisable, full_screen is ignored. After set_maximizable(true) it
// enters full screen, and choosing it again keeps full screen instead of toggling.
TEST_F(TrayMenu, FullScreenActsOnlyOnceTheWindowIsMaximisable) {
    app_.choose_menu_item("full_screen");
    EXPECT_FALSE(window().fullscreen) << "login page";

    ASSERT_TRUE(handle().set_maximizable(true));
    app_.choose_menu_item("full_screen");
    EXPECT_TRUE(window().fullscreen);
    app_.choose_menu_item("full_screen");
    EXPECT_TRUE(window().fullscreen) << "the item never leaves full screen";
}

// A failed is_maximizable query is treated like a window that is not maximisable.
TEST_F(TrayMenu, FullScreenDoesNothingWhenTheQueryFails) {
    ASSERT_TRUE(handle().set_maximizable(true));
    app_.fail_operation("main", "is_maximizable");

    app_.choose_menu_item("full_screen");
    EXPECT_FALSE(window().fullscreen);
}

// One choice mutes; the flag, the check mark and the harness's record of the web view all follow,
// and a second choice undoes all three.
TEST_F(TrayMenu, MuteFlagCheckMarkAndEngineStayTogetherOverTwoChoices) {
    app_.choose_menu_item("mute");
    EXPECT_TRUE(webview_muted);
    EXPECT_TRUE(mute_checked());
    EXPECT_TRUE(window().muted);

    app_.choose_menu_item("mute");
    EXPECT_FALSE(webview_muted);
    EXPECT_FALSE(mute_checked());
    EXPECT_FALSE(window().muted);
}

// When the native web view cannot be reached, the flag and the engine stay unmuted, but the menu
// has already flipped its own check mark, so the mark and the flag now disagree.
TEST_F(TrayMenu, MuteThatCannotReachTheWebViewLeavesTheFlag) {
    app_.fail_operation("main", "with_native_webview");

    app_.choose_menu_item("mute");
    EXPECT_FALSE(webview_muted);
    EXPECT_TRUE(mute_checked()) << "the menu flips its own mark";
    EXPECT_FALSE(window().muted);
}

// Refresh works by running exactly one reload script in the page.
TEST_F(TrayMenu, RefreshReloadsThePage) {
    const auto scripts_before = window().scripts.size();
    app_.choose_menu_item("refresh");
    ASSERT_EQ(window().scripts.size(), scripts_before + 1);
    EXPECT_EQ(window().scripts.back(), "window.location.reload();");
}

// Both items start explorer with one address: first the base URL derived from the start page, then
// the site's service page.
TEST_F(TrayMenu, WebsiteAndCustomerServiceGoToExplorer) {
    const std::string host(settings::site_host);
    app_.choose_menu_item("official_website");
    app_.choose_menu_item("contact_us");

    ASSERT_EQ(app_.processes().size(), 2u);
    EXPECT_EQ(app_.processes()[0].program, "explorer");
    EXPECT_EQ(app_.processes()[0].args, std::vector<std::string>{"https://" + host + "/vtra/"});
    EXPECT_EQ(app_.processes()[1].program, "explorer");
    EXPECT_EQ(app_.processes()[1].args, std::vector<std::string>{"https://" + host + "/service/"});
}

// The responder gives no answer, so both dialogs stay open together; run_until waits until the
// harness has recorded both.
TEST_F(TrayMenu, HelpTwiceOpensTwoDialogsAtOnce) {
    app_.set_dialog_responder([](const auto&) { return std::nullopt; });

    app_.choose_menu_item("help");
    app_.choose_menu_item("help");
    ASSERT_TRUE(app_.run_until([&] { return app_.dialogs().size() == 2; }));

    for (const auto& shown : app_.dialogs()) {
        EXPECT_EQ(shown.shown_title, "使用帮助");
        EXPECT_EQ(shown.dialog.text,
                  "1.F11键进入全屏/Esc键取消全屏. \n2.Alt + A 为老板键. \n3.按Ctrl+R键刷新游戏.");
        // 94 is the length in bytes of the UTF-8 text.
        EXPECT_EQ(shown.dialog.text.size(), 94u);
        EXPECT_EQ(shown.dialog.kind, skiff::dialog::MessageKind::info);
        EXPECT_FALSE(shown.dialog.ok_label);
        EXPECT_FALSE(shown.dialog.cancel_label);
        EXPECT_FALSE(shown.answer);
    }
    // Answers both open dialogs before the fixture ends.
    app_.answer_dialog(0, true);
    app_.answer_dialog(1, true);
}

TEST_F(TrayMenu, QuitExitsWithCodeZeroAlsoWhenHidden) {
    ASSERT_TRUE(handle().hide());
    app_.choose_menu_item("quit");
    EXPECT_EQ(app_.exit_code(), 0);
}

// Ids must match exactly: case, a trailing space, a missing letter or a suffix all fall through to
// nothing.
TEST_F(TrayMenu, OtherIdsDoNothing) {
    const auto scripts_before = window().scripts.size();
    for (const char* id : {"", "Quit", "quit ", "mutE", "full_scree", "refresh2", "exit"})
        app_.choose_menu_item(id);

    // exit_code is empty because no exit was requested.
    EXPECT_FALSE(app_.exit_code());
    EXPECT_TRUE(app_.processes().empty());
    EXPECT_TRUE(app_.dialogs().empty());
    EXPECT_EQ(window().scripts.size(), scripts_before);
    EXPECT_FALSE(window().fullscreen);
    EXPECT_FALSE(webview_muted);
}

// Each case dies in its own child process. A null operation means process start fails instead, for
// the two items that open a browser, and full_screen needs a maximisable window to reach
// set_fullscreen at all.
TEST(TrayMenuDeathTest, FailedOperationsArePanics) {
    struct Case {
        const char* id;
        const char* failing_operation;
        bool maximisable;
    };
    for (const auto& [id, operation, maximisable] :
         {Case{"full_screen", "set_fullscreen", true}, Case{"refresh", "run_script", false},
          Case{"official_website", nullptr, false}, Case{"contact_us", nullptr, false}}) {
        EXPECT_DEATH(
            {
                auto app = test::start_program();
                if (maximisable)
                    static_cast<void>(test::main_window(app).set_maximizable(true));
                if (operation)
                    app.fail_operation("main", operation);
                else
                    app.fail_process_start(true);
                app.choose_menu_item(id);
            },
            "panicked at")
            << id;
    }
}

// The items that act on window "main" panic when it is missing.
TEST(TrayMenuDeathTest, MissingWindowMainIsAPanicForWindowItems) {
    for (const char* id : {"full_screen", "mute", "refresh"}) {
        EXPECT_DEATH(
            {
                const auto app = test::start_without_hooks(test::window_labelled("other"));
                handle_tray_menu_event(app.app(), skiff::MenuEvent{id});
            },
            "window \"main\" not found")
            << id;
    }
}

// A web view whose engine view the test controls.
class FakeEngine final : public skiff::EngineWebview {
  public:
    void* handle() const override { return nullptr; }
    // The requested state is recorded before the failure check, so a refused call still appears in
    // calls.
    skiff::Result<void> set_muted(bool muted) override {
        calls.push_back(muted);
        if (fail)
            return skiff::fail("engine refused");
        return {};
    }
    // Reports the last requested state, or false before any call.
    skiff::Result<bool> is_muted() const override { return calls.empty() ? false : calls.back(); }

    std::vector<bool> calls;
    bool fail = false;
};

class FakeNativeWebview final : public skiff::NativeWebview {
  public:
    explicit FakeNativeWebview(FakeEngine* engine) : engine_(engine) {}
    // Snapshots the flag when the engine view is requested, so a test can see whether the toggle
    // flipped the flag before asking for it.
    skiff::Result<std::reference_wrapper<skiff::EngineWebview>> engine_webview() const override {
        flag_when_asked = webview_muted.load();
        if (!engine_)
            return skiff::fail("no engine view");
        return std::ref(static_cast<skiff::EngineWebview&>(*engine_));
    }

    // Mutable because engine_webview is const.
    mutable std::optional<bool> flag_when_asked;

  private:
    FakeEngine* engine_;
};

// The first toggle flips the flag from false to true before asking for the engine, so the snapshot
// reads true and the engine receives true; the second toggle gives false on both.
TEST(ToggleWebviewMute, FlipsTheFlagBeforeAskingTheEngineThenSetsTheNewState) {
    webview_muted = false;
    FakeEngine engine;
    FakeNativeWebview native(&engine);

    toggle_webview_mute(native);
    EXPECT_EQ(native.flag_when_asked, true);
    toggle_webview_mute(native);
    EXPECT_EQ(native.flag_when_asked, false);
    EXPECT_EQ(engine.calls, (std::vector<bool>{true, false}));
}

// The engine's refusal does not undo the flip: the flag stays true.
TEST(ToggleWebviewMute, EngineRefusalKeepsTheFlagFlipped) {
    webview_muted = false;
    FakeEngine engine;
    engine.fail = true;
    FakeNativeWebview native(&engine);

    toggle_webview_mute(native);
    EXPECT_TRUE(webview_muted);
}

// Without an engine view the fake returns an error, and toggle_webview_mute dies with that error's
// text.
TEST(ToggleWebviewMuteDeathTest, MissingEngineViewIsAPanic) {
    FakeNativeWebview native(nullptr);
    EXPECT_DEATH(toggle_webview_mute(native), "no engine view");
}

class TrayIconClicks : public testing::Test {
  protected:
    TrayIconClicks() : app_(test::start_program()) {}

    // Every event uses the tray id "tray", a cursor at (10, 10) and a 24 by 24 icon rectangle, and
    // varies only the kind.
    void fire(std::variant<skiff::tray_event::Click, skiff::tray_event::Enter,
                           skiff::tray_event::Move, skiff::tray_event::Leave>
                  kind) {
        app_.tray_event(skiff::TrayIconEvent{"tray", {10, 10}, {{0, 0}, {24, 24}}, kind});
    }

    Harness app_;
};

TEST_F(TrayIconClicks, OnlyLeftButtonReleaseShowsAndFocusesWindowMain) {
    using skiff::MouseButton;
    using skiff::MouseButtonState;
    using skiff::tray_event::Click;
    ASSERT_TRUE(test::main_window(app_).hide());
    // Button presses, other buttons, and enter, move and leave events all leave the hidden window
    // hidden.
    for (Click click : {Click{MouseButton::left, MouseButtonState::down},
                        Click{MouseButton::right, MouseButtonState::down},
                        Click{MouseButton::right, MouseButtonState::up},
                        Click{MouseButton::middle, MouseButtonState::up}})
        fire(click);
    fire(skiff::tray_event::Enter{});
    fire(skiff::tray_event::Move{});
    fire(skiff::tray_event::Leave{});
    EXPECT_FALSE(app_.window("main").visible);

    // Only releasing the left button shows the window and gives it focus.
    fire(Click{MouseButton::left, MouseButtonState::up});
    EXPECT_TRUE(app_.window("main").visible);
    EXPECT_TRUE(app_.window("main").focused);
}

// The tray is built by hand for a window labelled "other". A left-button release then finds no
// "main" and does nothing, and it does not panic the way window menu items do.
TEST(TrayIconWithoutWindowMain, LeftButtonReleaseDoesNothing) {
    auto app = test::start_without_hooks(test::window_labelled("other"));
    ASSERT_TRUE(build_tray(app.app()));

    app.tray_event(skiff::TrayIconEvent{
        "tray",
        {},
        {},
        skiff::tray_event::Click{skiff::MouseButton::left, skiff::MouseButtonState::up}});
    EXPECT_FALSE(app.window("other").visible);
}

} // namespace
} // namespace vantorra
