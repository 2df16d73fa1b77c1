/*
 * Checks the close confirmation that handle_window_event raises when window "main" is asked to
 * close. It covers the dialog's title, text and button labels, and shows that a true answer
 * destroys the window and exits with code 0 while a false answer only hides it. The
 * CloseConfirmation fixture starts the whole program and scripts each dialog through a responder
 * that returns the chosen answer. Other window events must neither ask nor hide.
 */
#include "build_settings.hpp"
#include "configuration.hpp"
#include "vantorra_test_app.hpp"
#include "window_event.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace vantorra {
namespace {

using skiff::headless::Harness;

class CloseConfirmation : public testing::Test {
  protected:
    CloseConfirmation() : app_(test::start_program()) {}

    // The answer is captured by value, and the responder returns it for every dialog shown from
    // then on.
    void answer_with(std::optional<bool> answer) {
        app_.set_dialog_responder([answer](const auto&) { return answer; });
    }

    Harness app_;
};

TEST_F(CloseConfirmation, AsksWithTheTitleTextAndTwoLabels) {
    answer_with(true);
    app_.request_close("main");

    ASSERT_EQ(app_.dialogs().size(), 1u);
    const auto& shown = app_.dialogs()[0];
    EXPECT_EQ(shown.shown_title, "请确认");
    EXPECT_EQ(shown.dialog.text, "确认要关闭该游戏吗?");
    // 28 is the length in bytes of the UTF-8 text.
    EXPECT_EQ(shown.dialog.text.size(), 28u);
    EXPECT_EQ(shown.dialog.kind, skiff::dialog::MessageKind::info);
    EXPECT_EQ(shown.dialog.ok_label, "关闭游戏");
    EXPECT_EQ(shown.dialog.cancel_label, "最小化到系统托盘");
}

TEST_F(CloseConfirmation, EndTheGameClosesTheWindowAndTheApplication) {
    answer_with(true);
    app_.request_close("main");

    EXPECT_TRUE(app_.window("main").destroyed);
    EXPECT_EQ(app_.exit_code(), 0);
}

// The shortcut, menu and tray events raised inside the responder are held back. run_pending
// delivers them after the window has been destroyed, and the test then checks that the window is
// still destroyed and the exit code is still 0.
TEST_F(CloseConfirmation, EventsHeldBackBehindTheQuestionDoNotOutliveTheEndOfTheGame) {
    app_.load_page("main", "https://" + std::string(settings::site_host) + "/g.php?is_client=1",
                   skiff::PageLoadPhase::finished);
    // While the question is open: a shortcut, a menu choice and a tray click, all acting on
    // window "main" and held back until the answer, which ends the game.
    app_.set_dialog_responder([this](const auto&) -> std::optional<bool> {
        app_.press_shortcut(test::shortcut("escape"));
        app_.press_shortcut(test::shortcut("alt+a"));
        app_.choose_menu_item("refresh");
        app_.tray_event(skiff::TrayIconEvent{
            "tray",
            {10, 10},
            {{0, 0}, {24, 24}},
            skiff::tray_event::Click{skiff::MouseButton::left, skiff::MouseButtonState::up}});
        return true;
    });
    app_.request_close("main");
    app_.run_pending();

    EXPECT_TRUE(app_.window("main").destroyed);
    EXPECT_EQ(app_.exit_code(), 0);
}

// A false answer neither destroys the window nor ends the program; it only hides the window.
TEST_F(CloseConfirmation, AnyOtherAnswerKeepsTheWindowOpenAndHidesIt) {
    answer_with(false);
    app_.request_close("main");

    EXPECT_FALSE(app_.window("main").destroyed);
    EXPECT_FALSE(app_.window("main").visible);
    EXPECT_FALSE(app_.exit_code());

    // Every close asks again.
    app_.request_close("main");
    // A second close request shows a second dialog, so no answer is remembered.
    EXPECT_EQ(app_.dialogs().size(), 2u);
}

// If hiding fails, the window simply stays visible and open.
TEST_F(CloseConfirmation, FailedHideLeavesTheWindowOpenAndVisible) {
    answer_with(false);
    app_.fail_operation("main", "hide");
    app_.request_close("main");

    EXPECT_FALSE(app_.window("main").destroyed);
    EXPECT_TRUE(app_.window("main").visible);
}

// Handling these other events directly raises no dialog and does not hide the window, not even for
// Destroyed.
TEST_F(CloseConfirmation, OtherWindowEventsNeverAsk) {
    const auto window = test::main_window(app_);
    for (skiff::WindowEvent event : {skiff::WindowEvent{skiff::window_event::Moved{{5, 5}}},
                                     skiff::WindowEvent{skiff::window_event::Resized{{800, 600}}},
                                     skiff::WindowEvent{skiff::window_event::Focused{true}},
                                     skiff::WindowEvent{skiff::window_event::Destroyed{}}})
        handle_window_event(window, event);

    EXPECT_TRUE(app_.dialogs().empty());
    EXPECT_TRUE(app_.window("main").visible);
}

// Builds its own app with only the dialog plug-in and the window-event hook, and a window labelled
// "other". Closing that window panics because the handler looks up "main".
TEST(CloseConfirmationDeathTest, MissingWindowMainIsAPanic) {
    EXPECT_DEATH(
        {
            test::reset_process_flags();
            auto context = build_startup_context();
            context.configuration.app.windows.front().label = "other";
            auto builder = skiff::builder_new()
                               .add_plugin(skiff::dialog::init())
                               .on_window_event(&handle_window_event);
            auto app = skiff::headless::start(std::move(builder), std::move(context));
            app.request_close("other");
        },
        "window \"main\" not found");
}

} // namespace
} // namespace vantorra
