/*
 * Tests the dialog plug-in on the headless harness. Each test starts an application with the
 * plug-in added, decides how dialogs get answered, then checks the answers returned, the dialogs
 * the harness recorded and the order of events. Answers come from a responder callback the harness
 * calls for each dialog. With no responder, or one that returns std::nullopt, the dialog stays
 * open until the test answers it through answer_dialog by its index. A waiting call blocks its
 * caller, on the loop thread or on a worker, until its own dialog is answered.
 */
#include "core/app_state.hpp"
#include "skiff/async.hpp"
#include "skiff/plugins/global_shortcut.hpp"
#include "test_app.hpp"

#include <atomic>
#include <gtest/gtest.h>

namespace skiff {
namespace {

using dialog::DialogPlugin;

// Every test here needs DialogPlugin, because plugin<DialogPlugin>() panics without it, as the
// death test shows; the builder defaults to a fresh one so a test can pass its own hooks.
headless::Harness start_with_dialogs(Builder builder = builder_new()) {
    return testing::start(std::move(builder).add_plugin(dialog::init()));
}

// The plug-in must not keep the application it belongs to alive.
TEST(MessageDialog, ThePluginLetsTheApplicationEnd) {
    // A weak_ptr watches the state without owning it, so expired() turns true only once every
    // owner has let go.
    std::weak_ptr<detail::AppState> first;
    {
        auto harness = start_with_dialogs();
        first = harness.app().state();
    }
    // The harness no longer holds the first application, so any owner still left would have to be
    // the dialog plug-in.
    auto next = testing::start(builder_new()); // the harness forgets the first application
    EXPECT_TRUE(first.expired());
}

TEST(MessageDialog, AnswersTrueOnlyForOk) {
    auto harness = start_with_dialogs();
    auto& dialogs = harness.app().plugin<DialogPlugin>();
    // Running once per answer shows the result follows the responder; a call that always returned
    // true would fail on the false pass.
    for (bool answer : {true, false}) {
        // Captured by copy, so each responder keeps the answer of its own pass.
        harness.set_dialog_responder([=](const headless::DialogRecord&) { return answer; });
        EXPECT_EQ(dialogs.show_message_dialog_and_wait(dialogs.message("Sure?")), answer);
    }
}

TEST(MessageDialog, TitleDefaultsToThePackageName) {
    auto harness = start_with_dialogs();
    harness.set_dialog_responder([](const headless::DialogRecord&) { return true; });
    auto& dialogs = harness.app().plugin<DialogPlugin>();
    // Only a message is given, so the title falls back to the package name from test_context and
    // the dialog has no cancel button.
    dialogs.show_message_dialog_and_wait(dialogs.message("a"));
    dialogs.show_message_dialog_and_wait(
        dialogs.message("b").with_title("Mine").with_ok_cancel_labels("Go", "Stay"));
    // dialogs() keeps the order the dialogs were shown in, so index 0 is the plain message.
    ASSERT_EQ(harness.dialogs().size(), 2u);
    EXPECT_EQ(harness.dialogs()[0].shown_title, "Testapp");
    EXPECT_FALSE(harness.dialogs()[0].dialog.has_cancel);
    EXPECT_EQ(harness.dialogs()[1].shown_title, "Mine");
    EXPECT_EQ(harness.dialogs()[1].dialog.ok_label, "Go");
    EXPECT_EQ(harness.dialogs()[1].dialog.cancel_label, "Stay");
}

// Two workers each block inside the wait while the loop keeps turning, so both dialogs get
// recorded before either is answered.
TEST(MessageDialog, WorkerDialogsWaitOnTheirOwnAndMayBeOpenTogether) {
    auto harness = start_with_dialogs();
    auto app = harness.app();
    // Atomic because the workers write it while the test thread reads it.
    std::atomic<int> answered = 0;
    for (int i = 0; i < 2; ++i)
        spawn_async_task([app, &answered] {
            auto& dialogs = app.plugin<DialogPlugin>();
            dialogs.show_message_dialog_and_wait(dialogs.message("help"));
            ++answered;
        });
    // Both dialogs must be open, or the answers by index below would not reach them.
    ASSERT_TRUE(harness.run_until([&] { return harness.dialogs().size() == 2; }));
    // A count above zero here would mean a wait ended without an answer.
    EXPECT_EQ(answered, 0);
    // Answering the later dialog first shows that each wait ends on its own dialog's answer, not
    // on the order the dialogs opened.
    harness.answer_dialog(1, true);
    harness.answer_dialog(0, false);
    ASSERT_TRUE(harness.run_until([&] { return answered == 2; }));
}

// A loop-thread wait holds the program's events back until the answer, then runs them in order.
TEST(MessageDialog, ALoopThreadWaitHoldsBackOtherEvents) {
    std::vector<std::string> seen;
    // Parsed up front so its id can be fed to shortcut_event from inside the responder.
    const auto f11 = *global_shortcut::Shortcut::parse("f11");
    auto builder =
        builder_new().on_window_event([&](const WebviewWindow& window, WindowEvent& event) {
            // Only a close request opens the dialog; other window events pass through untouched.
            if (!std::holds_alternative<window_event::CloseRequested>(event))
                return;
            seen.push_back("dialog opens");
            auto& dialogs = window.app_handle().plugin<DialogPlugin>();
            bool answer = dialogs.show_message_dialog_and_wait(dialogs.message("close?"));
            seen.push_back(answer ? "answered ok" : "answered cancel");
            // Cancels the close, so the window is still there for the final check.
            std::get<window_event::CloseRequested>(event).request.keep_window_open();
        });
    auto harness = start_with_dialogs(std::move(builder));
    global_shortcut::Builder shortcuts;
    ASSERT_TRUE(shortcuts.with_shortcuts({"f11"}));
    shortcuts.with_handler(
        [&](const AppHandle&, const global_shortcut::Shortcut&,
            const global_shortcut::ShortcutEvent&) { seen.push_back("shortcut"); });
    // Added after start, so the f11 press below finds a registered handler.
    ASSERT_TRUE(harness.app().register_plugin_at_run_time(shortcuts.build()));

    // While the dialog is open a shortcut press arrives; the test answers after it.
    harness.set_dialog_responder([&](const headless::DialogRecord&) -> std::optional<bool> {
        // The press is raised while the dialog is open, so it has to wait rather than run inside
        // the blocked hook.
        harness.app().state()->shortcut_event(f11.id(), global_shortcut::ShortcutState::pressed);
        // No answer yet: the dialog stays open until the posted task answers it.
        return std::nullopt;
    });
    // Posted before the close; it must run while the hook is blocked, because nothing else answers
    // dialog 0.
    harness.app().state()->platform->post([&] { harness.answer_dialog(0, false); });
    // The hook runs on the loop thread, so this call returns only after the dialog is answered.
    harness.request_close("main");
    // The shortcut was pressed before the answer yet comes last, so it was held back until the
    // hook returned.
    EXPECT_EQ(seen, (std::vector<std::string>{"dialog opens", "answered cancel", "shortcut"}));
    EXPECT_FALSE(harness.window("main").destroyed);
}

TEST(MessageDialogDeathTest, AskingForAPluginThatWasNeverAddedIsAPanic) {
    auto harness = testing::start(builder_new());
    EXPECT_DEATH(harness.app().plugin<DialogPlugin>(),
                 "state of plug-in `skiff::dialog::DialogPlugin` was asked for before it was "
                 "registered");
}

} // namespace
} // namespace skiff
