/*
 * Declares the shared record of a simulated desktop and the platform that fills it without a
 * display. HeadlessPlatform implements detail::Platform by writing windows, dialogs, processes,
 * trays, notifications and shortcut grabs into one World. It hands that same World to each window
 * backend it makes, so a test reads one object to see everything the application did. A test
 * steers outcomes through World's failure sets, responders and fail_ flags. Posted tasks wait in a
 * mutex-guarded queue until run_one or the loop runs them on the loop thread.
 */
#pragma once

#include "../core/app_state.hpp"
#include "skiff/headless/harness.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace skiff::headless {

class HeadlessPlatform;

// The recorded world of one headless application.
struct World {
    // Window records keyed by label. The transparent comparator lets the string_view labels used
    // by the backends look records up without building a std::string.
    std::map<std::string, WindowRecord, std::less<>> windows;
    // Operations a test wants to fail, keyed by window label; fails() consults this before a
    // backend records or applies anything.
    std::map<std::string, std::set<Operation>, std::less<>> failures;
    std::vector<DialogRecord> dialogs;
    std::vector<std::function<void(bool)>> dialog_answers;
    // When set, decides a message dialog's answer from its record; an empty optional presumably
    // leaves the answer pending in dialog_answers.
    std::function<std::optional<bool>(const DialogRecord&)> dialog_responder;
    std::vector<ProcessRecord> processes;
    std::vector<TrayRecord> trays;
    std::vector<std::string> notifications;
    std::vector<global_shortcut::Shortcut> grabbed;
    std::vector<global_shortcut::Shortcut> refused;
    std::set<std::string, std::less<>> failing_menu_items;
    // The monitor every headless window reports as its current monitor.
    Monitor monitor{"headless", {0, 0}, {1920, 1080}, 1.0};
    std::vector<Monitor> other_monitors;
    PhysicalPosition cursor;
    Theme theme = Theme::light;
    std::vector<dialog::FileDialog> file_dialogs;
    std::function<std::optional<std::vector<std::string>>(const dialog::FileDialog&)>
        file_dialog_responder;
    // Frame thickness added to a window's inner size when its outer size is asked; zero makes both
    // sizes equal.
    std::uint32_t frame_horizontal = 0;
    std::uint32_t frame_vertical = 0;
    bool fail_tray = false;
    bool fail_process = false;
    std::optional<int> exit_status; // set once the exit path has run

    bool fails(std::string_view label, std::string_view operation) const;
};

// Tasks reach the loop through post() and the queue below; run_one takes them off under mutex_.
class HeadlessPlatform final : public detail::Platform {
  public:
    HeadlessPlatform();

    Result<void> init(detail::EventSink& sink, const AppConfiguration& config) override;
    void run_loop() override;
    void run_nested_until(const std::function<bool()>& done) override;
    void quit() override;
    void post(std::function<void()> task) override;
    // Returning false tells the core that quitting this platform leaves the test process running.
    bool ends_process() const override { return false; }

    Result<std::unique_ptr<detail::WindowBackend>>
    create_window(const WindowDefinition& definition, const detail::WebviewSetup& setup) override;
    std::vector<Monitor> monitors() override;
    Result<void> check_menu_item(const detail::MenuItemState& item) override;
    Result<std::unique_ptr<detail::TrayBackend>> create_tray(const TrayIconSpec& spec) override;
    void show_message_dialog(const dialog::MessageDialog& dialog,
                             std::function<void(bool)> on_answer) override;
    Result<std::unique_ptr<detail::ShortcutGrab>>
    grab_shortcut(const global_shortcut::Shortcut& shortcut) override;
    Result<void> launch_process(std::string_view program,
                                std::span<const std::string> args) override;
    Result<void> show_notification(const std::string& title, const std::string& body) override;
    std::optional<Monitor> primary_monitor() override;
    Result<PhysicalPosition> cursor_position() override;
    Result<Theme> system_theme() override;
    void show_file_dialog(const dialog::FileDialog& dialog,
                          std::function<void(FileDialogAnswer)> on_answer) override;

    // Runs queued tasks; with `wait`, blocks for the next one when none is queued.
    bool run_one(bool wait, int timeout_ms);

    // Shared, so the World stays readable after the platform and its windows are gone.
    std::shared_ptr<World> world() const { return world_; }
    detail::EventSink* sink() const { return sink_; }
    std::thread::id loop_thread() const { return loop_thread_; }

  private:
    std::shared_ptr<World> world_;
    detail::EventSink* sink_ = nullptr;
    std::thread::id loop_thread_;
    // mutex_ guards tasks_; queued_ wakes a waiting run_one when post() adds a task.
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::function<void()>> tasks_;
};

// The start-up failure a test asked for, once.
std::optional<Error> take_start_failure();
// Makes the application the one `last_started` gives.
void register_started(HeadlessPlatform& platform, detail::AppState& app);

} // namespace skiff::headless
