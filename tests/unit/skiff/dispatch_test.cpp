/*
 * Tests how calls reach the event loop. A call made on the loop thread takes effect at once, while
 * a call from another thread waits until the harness turns the loop. An exit request ends the loop
 * with its code, and the exit path runs each plug-in's on_exit on the loop; once the loop has
 * stopped, a queued operation fails. ExitRecorder shares a vector with its test to record the
 * thread on_exit ran on. Death tests check the text of a set-up failure and of a panic report.
 */
#include "skiff/async.hpp"
#include "test_app.hpp"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace skiff {
namespace {

TEST(Dispatch, OperationFromTheLoopThreadIsCarriedOutAtOnce) {
    auto harness = testing::start(builder_new());
    auto window = harness.app().find_webview_window("main");
    ASSERT_TRUE(window);
    // The test thread is the loop thread here, so set_title has finished by the time it returns.
    ASSERT_TRUE(window->set_title("now"));
    EXPECT_EQ(harness.window("main").title, "now");
}

TEST(Dispatch, OperationFromAnotherThreadWaitsForTheLoop) {
    auto harness = testing::start(builder_new());
    auto window = *harness.app().find_webview_window("main");
    // On a worker, set_title has to hand the change to the loop and block until the loop carries
    // it out.
    auto worker = std::async(std::launch::async, [&] {
        EXPECT_FALSE(harness.app().on_event_loop_thread());
        return window.set_title("from a worker");
    });
    // Nothing happens until the loop turns.
    EXPECT_EQ(worker.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // Still the title from test_context, because the queued change has not run.
    EXPECT_EQ(harness.window("main").title, "Test");
    // Turning the loop runs the queued change, which lets the worker's set_title return.
    ASSERT_TRUE(harness.run_until(
        [&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(worker.get());
    EXPECT_EQ(harness.window("main").title, "from a worker");
}

TEST(Dispatch, AsyncTasksRunOnWorkers) {
    std::promise<bool> on_worker;
    auto harness = testing::start(builder_new());
    auto app = harness.app();
    spawn_async_task([&] { on_worker.set_value(!app.on_event_loop_thread()); });
    // get() blocks until the spawned task sets the value, so this test never turns the loop.
    EXPECT_TRUE(on_worker.get_future().get());
}

TEST(Dispatch, AnExitRequestEndsTheLoopWithItsCode) {
    auto harness = testing::start(builder_new());
    // Asked on the loop thread; exit_code() then reports 7.
    harness.app().ask_event_loop_to_exit(7);
    EXPECT_EQ(harness.exit_code(), 7);
    // Once the loop has stopped, a worker's operation fails instead of waiting for ever.
    auto window = *harness.app().find_webview_window("main");
    // std::async forces the cross-thread path, and get() can return only because show() fails
    // rather than waiting.
    auto result = std::async(std::launch::async, [&] { return window.show(); }).get();
    EXPECT_FALSE(result);
}

// Records each on_exit and the thread it ran on.
class ExitRecorder final : public Plugin {
  public:
    // The vector is shared with the test, so the record outlives the plug-in when the application
    // is destroyed.
    explicit ExitRecorder(std::shared_ptr<std::vector<std::string>> seen)
        : seen_(std::move(seen)) {}
    std::string_view name() const override { return "exit-recorder"; }
    // Records whether it ran on the loop, so a test can tell the two cases apart.
    void on_exit(const AppHandle& app) override {
        seen_->push_back(app.on_event_loop_thread() ? "on_exit on the loop" : "on_exit elsewhere");
    }

  private:
    std::shared_ptr<std::vector<std::string>> seen_;
};

TEST(Dispatch, TheExitPathRunsEachPluginOnceOnTheLoopAfterTheRunningHook) {
    auto seen = std::make_shared<std::vector<std::string>>();
    auto builder = builder_new()
                       .on_window_event([seen](const WebviewWindow& window, WindowEvent& event) {
                           if (!std::holds_alternative<window_event::CloseRequested>(event))
                               return;
                           window.app_handle().ask_event_loop_to_exit(3);
                           window.app_handle().ask_event_loop_to_exit(4); // the first request wins
                           // Pushed after both requests, yet it comes before on_exit in seen, so
                           // the exit path waits for the hook to return.
                           seen->push_back("hook returned");
                       })
                       .add_plugin(std::make_unique<ExitRecorder>(seen));
    auto harness = testing::start(std::move(builder));
    harness.request_close("main"); // the window closing after it asks for 0: also too late
    EXPECT_EQ(harness.exit_code(), 3);
    // A single on_exit entry shows the plug-in ran once, despite two requests and the window
    // closing.
    EXPECT_EQ(*seen, (std::vector<std::string>{"hook returned", "on_exit on the loop"}));
}

TEST(Dispatch, AnExitAskedForOnAWorkerTakesTheExitPathOnTheLoop) {
    auto seen = std::make_shared<std::vector<std::string>>();
    auto harness = testing::start(builder_new().add_plugin(std::make_unique<ExitRecorder>(seen)));
    auto app = harness.app();
    // The worker only asks to exit; seen shows the exit path itself ran later on the loop.
    std::async(std::launch::async, [&] { app.ask_event_loop_to_exit(9); }).get();
    EXPECT_EQ(harness.exit_code(), 9);
    EXPECT_EQ(*seen, std::vector<std::string>{"on_exit on the loop"});
}

TEST(Dispatch, TheLastWindowClosedEndsTheApplicationWithCodeZero) {
    auto harness = testing::start(builder_new());
    harness.request_close("main");
    EXPECT_TRUE(harness.window("main").destroyed);
    EXPECT_EQ(harness.exit_code(), 0);
    // Once the window is destroyed, a lookup by its label finds nothing.
    EXPECT_FALSE(harness.app().find_webview_window("main"));
}

TEST(Dispatch, WindowsAreCreatedHiddenBeforeTheSetupHookRuns) {
    bool was_visible = true;
    // was_visible starts true, so only the read inside setup can make the check pass.
    auto harness = testing::start(builder_new().setup([&](const AppHandle& app) -> Result<void> {
        was_visible = *app.find_webview_window("main")->is_visible();
        return {};
    }),
                                  testing::test_context(false));
    EXPECT_FALSE(was_visible);
}

TEST(DispatchDeathTest, ASetupErrorEndsStartUpWithItsText) {
    // The text given to fail() appears after a fixed prefix in the death message.
    EXPECT_DEATH(testing::start(builder_new().setup(
                     [](const AppHandle&) -> Result<void> { return fail("no tray today"); })),
                 "Failed to setup app: no tray today");
}

TEST(DispatchDeathTest, APanicReportNamesTheThreadAndThePlace) {
    // The expected message is a regular expression: the line and column are matched by pattern,
    // while the thread name and the text are matched exactly.
    EXPECT_DEATH(panic("something broke"),
                 "thread 'main' panicked at .*dispatch_test.cpp:[0-9]+:[0-9]+:\nsomething broke");
}

} // namespace
} // namespace skiff
