/*
 * Implements the platform with no real windowing. Windows, dialogs, trays, shortcuts, processes
 * and notifications are written into a shared World that tests configure and read through the
 * harness. Posted work goes into a mutex-guarded queue, and run_one pops and runs it on the
 * calling thread. run_loop only drains what is already queued and returns. quit posts the app's
 * finishing step as a task that records the exit code. Dialog answers come from responder
 * callbacks in the World, or later from the harness.
 */
#include "headless_platform.hpp"

#include "headless_window.hpp"

#include <chrono>
#include <fmt/core.h>

namespace skiff::headless {

// The label lookup goes by string_view directly; the operation is turned into a string for the
// set.
bool World::fails(std::string_view label, std::string_view operation) const {
    auto found = failures.find(label);
    return found != failures.end() && found->second.contains(std::string(operation));
}

namespace {

// The tray has no behaviour of its own; the record pushed into the World is all a test sees.
class HeadlessTray final : public detail::TrayBackend {};

class HeadlessGrab final : public detail::ShortcutGrab {
  public:
    HeadlessGrab(std::shared_ptr<World> world, global_shortcut::Shortcut shortcut)
        : world_(std::move(world)), shortcut_(shortcut) {}
    // Dropping the grab removes every equal shortcut from the grabbed list.
    ~HeadlessGrab() override { std::erase(world_->grabbed, shortcut_); }

  private:
    std::shared_ptr<World> world_;
    global_shortcut::Shortcut shortcut_;
};

} // namespace

HeadlessPlatform::HeadlessPlatform() : world_(std::make_shared<World>()) {}

Result<void> HeadlessPlatform::init(detail::EventSink& sink, const AppConfiguration&) {
    // A pending start failure makes init fail before the sink is stored or anything is registered.
    if (auto failure = take_start_failure())
        return std::unexpected(*failure);
    sink_ = &sink;
    loop_thread_ = std::this_thread::get_id();
    // The sink is taken to be the app state itself, which is what the harness registers.
    register_started(*this, static_cast<detail::AppState&>(sink));
    return {};
}

void HeadlessPlatform::run_loop() {
    // In process, the loop runs what start-up queued; the test then drives it.
    while (run_one(false, 0)) {
    }
}

void HeadlessPlatform::run_nested_until(const std::function<bool()>& done) {
    using namespace std::chrono;
    // A nested wait that is still unmet after 30 seconds panics instead of hanging the test; it
    // polls in 50 ms steps.
    auto deadline = steady_clock::now() + seconds(30);
    while (!done()) {
        if (steady_clock::now() > deadline)
            panic("a wait on the headless event loop never ended (an unanswered dialog?)");
        run_one(true, 50);
    }
}

void HeadlessPlatform::quit() {
    // The real loop returns once the running task is done and the exit path follows; here the
    // exit path is the next task, and the code is recorded where the process would end.
    post([this] {
        // The status finish_app returns becomes the harness's exit code.
        world_->exit_status = detail::finish_app(static_cast<detail::AppState&>(*sink_));
    });
}

void HeadlessPlatform::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    queued_.notify_all();
}

bool HeadlessPlatform::run_one(bool wait, int timeout_ms) {
    std::function<void()> task;
    {
        // With wait set, the call sleeps until a task arrives or the timeout passes; either way an
        // empty queue returns false.
        std::unique_lock lock(mutex_);
        if (wait)
            queued_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [this] { return !tasks_.empty(); });
        if (tasks_.empty())
            return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
    }
    // The task runs outside the lock, so it may post further tasks without deadlocking.
    task();
    return true;
}

Result<std::unique_ptr<detail::WindowBackend>>
HeadlessPlatform::create_window(const WindowDefinition& definition,
                                const detail::WebviewSetup& setup) {
    WindowRecord record;
    record.label = definition.label;
    record.visible = definition.visible;
    record.maximizable = definition.maximizable;
    record.resizable = definition.resizable;
    record.fullscreen = definition.fullscreen;
    record.title = definition.title;
    record.url = setup.start_url;
    record.inner_size = {static_cast<std::uint32_t>(definition.width),
                         static_cast<std::uint32_t>(definition.height)};
    // A window with a label already recorded has its record replaced.
    world_->windows.insert_or_assign(definition.label, std::move(record));
    return std::make_unique<HeadlessWindow>(world_, *sink_, definition.label);
}

std::vector<Monitor> HeadlessPlatform::monitors() {
    // The set monitor always comes first, followed by any added ones; it is also the one reported
    // as primary.
    std::vector<Monitor> all{world_->monitor};
    all.insert(all.end(), world_->other_monitors.begin(), world_->other_monitors.end());
    return all;
}

std::optional<Monitor> HeadlessPlatform::primary_monitor() {
    return world_->monitor;
}

Result<PhysicalPosition> HeadlessPlatform::cursor_position() {
    return world_->cursor;
}

Result<Theme> HeadlessPlatform::system_theme() {
    return world_->theme;
}

void HeadlessPlatform::show_file_dialog(const dialog::FileDialog& dialog,
                                        std::function<void(FileDialogAnswer)> on_answer) {
    world_->file_dialogs.push_back(dialog);
    std::optional<std::vector<std::string>> chosen;
    if (world_->file_dialog_responder)
        chosen = world_->file_dialog_responder(dialog);
    // Answered synchronously; with no responder set, the answer is empty.
    on_answer(std::move(chosen));
}

Result<void> HeadlessPlatform::check_menu_item(const detail::MenuItemState& item) {
    if (world_->failing_menu_items.contains(item.id))
        return fail(fmt::format("cannot create menu item `{}`", item.id));
    return {};
}

Result<std::unique_ptr<detail::TrayBackend>>
HeadlessPlatform::create_tray(const TrayIconSpec& spec) {
    if (world_->fail_tray)
        return fail("no system tray");
    // The record keeps the spec and whether it came with an icon.
    world_->trays.push_back({spec, spec.icon.has_value()});
    return std::make_unique<HeadlessTray>();
}

void HeadlessPlatform::show_message_dialog(const dialog::MessageDialog& dialog,
                                           std::function<void(bool)> on_answer) {
    DialogRecord record{dialog, dialog.title.value_or(""), std::nullopt};
    world_->dialogs.push_back(record);
    // Records and callbacks are pushed together, so index i in dialogs always matches index i in
    // dialog_answers, which answer_dialog relies on.
    world_->dialog_answers.push_back(std::move(on_answer));
    if (world_->dialog_responder) {
        auto index = world_->dialogs.size() - 1;
        // A responder that returns nothing leaves the dialog open for answer_dialog.
        if (auto answer = world_->dialog_responder(world_->dialogs[index])) {
            world_->dialogs[index].answer = *answer;
            world_->dialog_answers[index](*answer);
        }
    }
}

Result<std::unique_ptr<detail::ShortcutGrab>>
HeadlessPlatform::grab_shortcut(const global_shortcut::Shortcut& shortcut) {
    // A refused shortcut fails with the message a held key combination would give; nothing is
    // recorded.
    if (std::ranges::find(world_->refused, shortcut) != world_->refused.end())
        return fail(fmt::format("failed to register shortcut {}: the key combination is held by "
                                "another program",
                                shortcut.to_string()));
    world_->grabbed.push_back(shortcut);
    return std::make_unique<HeadlessGrab>(world_, shortcut);
}

Result<void> HeadlessPlatform::launch_process(std::string_view program,
                                              std::span<const std::string> args) {
    // The World is changed here while the queue mutex is held.
    std::lock_guard lock(mutex_);
    if (world_->fail_process)
        return fail(fmt::format("cannot start `{}`", program));
    world_->processes.push_back({std::string(program), {args.begin(), args.end()}});
    return {};
}

Result<void> HeadlessPlatform::show_notification(const std::string& title,
                                                 const std::string& body) {
    // Title and body are stored as one string, separated by a newline.
    world_->notifications.push_back(title + "\n" + body);
    return {};
}

} // namespace skiff::headless
