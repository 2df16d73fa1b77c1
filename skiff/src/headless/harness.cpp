/*
 * Lets a test start an application on the in-process headless platform, then drive and inspect it.
 * A process-wide registry guarded by a mutex serves two purposes. It carries a one-shot start
 * failure into HeadlessPlatform::init, and it keeps the last started app, platform and World,
 * which init registers. start drains the tasks queued at start-up and returns a Harness built on
 * that registration. Methods that feed events into the app run the queue until it is empty before
 * returning, so their effects are already in the World; setters that only change the World do not
 * run it.
 */
#include "skiff/headless/harness.hpp"

#include "headless_platform.hpp"

#include <chrono>
#include <fmt/core.h>

namespace skiff::headless {

// Shared by every Harness for the same app; it keeps the app state and World alive, while the
// platform is only pointed at.
struct Harness::Impl {
    std::shared_ptr<detail::AppState> app;
    HeadlessPlatform* platform = nullptr;
    std::shared_ptr<World> world;
};

namespace {

// next_failure is consumed by the next init; last is replaced on each successful init.
struct StartRegistry {
    std::mutex mutex;
    std::optional<Error> next_failure;
    std::shared_ptr<Harness::Impl> last;
};

StartRegistry& registry() {
    static StartRegistry instance;
    return instance;
}

} // namespace

// Swapping leaves the registry empty, so a failure set by fail_next_start affects exactly one
// start.
std::optional<Error> take_start_failure() {
    auto& registry = headless::registry();
    std::lock_guard lock(registry.mutex);
    std::optional<Error> failure;
    failure.swap(registry.next_failure);
    return failure;
}

// shared_from_this requires that the app state is already owned by a shared_ptr when init runs.
void register_started(HeadlessPlatform& platform, detail::AppState& app) {
    auto& registry = headless::registry();
    std::lock_guard lock(registry.mutex);
    registry.last = std::make_shared<Harness::Impl>(
        Harness::Impl{app.shared_from_this(), &platform, platform.world()});
}

} // namespace skiff::headless

namespace skiff::detail {

std::unique_ptr<Platform> make_platform() {
    return std::make_unique<headless::HeadlessPlatform>();
}

std::shared_ptr<AppState> start_app(Builder builder, StartupContext context,
                                    std::unique_ptr<Platform> platform, Result<void>& status);

} // namespace skiff::detail

namespace skiff::headless {

Harness::Harness(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

// The raw pointer is taken before ownership moves into start_app, so the loop can still be run
// afterwards.
Harness start(Builder builder, StartupContext context) {
    auto platform = std::make_unique<HeadlessPlatform>();
    auto* raw = platform.get();
    Result<void> status;
    auto app =
        detail::start_app(std::move(builder), std::move(context), std::move(platform), status);
    // A failed start panics with the error that start_app left in status.
    if (!app)
        panic("headless start failed: " + status.error().text());
    raw->run_loop();
    // init registered this app during start_app, so the last registration is the one just started.
    return last_started();
}

Harness last_started() {
    auto& registry = headless::registry();
    std::lock_guard lock(registry.mutex);
    // Asking before any successful start is a hard failure rather than an empty Harness.
    if (!registry.last)
        panic("no application was started on the headless backend");
    return Harness(registry.last);
}

void fail_next_start(Error error) {
    auto& registry = headless::registry();
    std::lock_guard lock(registry.mutex);
    registry.next_failure = std::move(error);
}

AppHandle Harness::app() const {
    return impl_->app->handle();
}

const WindowRecord& Harness::window(std::string_view label) const {
    auto found = impl_->world->windows.find(label);
    if (found == impl_->world->windows.end())
        panic(fmt::format("no window `{}` was created", label));
    return found->second;
}

const std::vector<DialogRecord>& Harness::dialogs() const {
    return impl_->world->dialogs;
}
const std::vector<dialog::FileDialog>& Harness::file_dialogs() const {
    return impl_->world->file_dialogs;
}
const std::vector<ProcessRecord>& Harness::processes() const {
    return impl_->world->processes;
}
const std::vector<TrayRecord>& Harness::trays() const {
    return impl_->world->trays;
}
const std::vector<std::string>& Harness::notifications() const {
    return impl_->world->notifications;
}
std::vector<global_shortcut::Shortcut> Harness::grabbed_shortcuts() const {
    return impl_->world->grabbed;
}

std::vector<std::string> Harness::plugin_names() const {
    std::vector<std::string> names;
    for (const auto& plugin : impl_->app->plugin_snapshot())
        names.emplace_back(plugin->name());
    return names;
}

// Pending tasks are drained first, so a quit posted earlier has already recorded its status; the
// result is nothing if the app never quit.
std::optional<int> Harness::exit_code() const {
    while (impl_->platform->run_one(false, 0)) {
    }
    return impl_->world->exit_status;
}

void Harness::request_close(std::string_view label) {
    impl_->app->close_requested(std::string(label));
    run_pending();
}

void Harness::load_page(std::string_view label, std::string_view url, PageLoadPhase phase) {
    // The recorded URL is updated before the event, so listeners that read the World already see
    // the new page.
    if (auto found = impl_->world->windows.find(label); found != impl_->world->windows.end())
        found->second.url = std::string(url);
    impl_->app->page_load(std::string(label), url, phase);
    run_pending();
}

// Shorthand for a full load: started, then finished.
void Harness::load_page(std::string_view label, std::string_view url) {
    load_page(label, url, PageLoadPhase::started);
    load_page(label, url, PageLoadPhase::finished);
}

Reply Harness::invoke(std::string_view label, std::string_view frame_url,
                      std::string_view request) {
    // The reply sits behind a shared_ptr, so the channel's callback writes to storage that
    // outlives this call.
    auto reply = std::make_shared<Reply>();
    InvokeReply channel([reply](Result<Json> value) {
        reply->answered = true;
        reply->value = std::move(value);
    });
    impl_->app->page_command({std::string(label), std::string(frame_url), true}, request, channel);
    // The loop runs for up to 5000 ms; if no answer comes by then, the returned Reply still has
    // answered false.
    run_until([&] { return reply->answered; }, 5000);
    return *reply;
}

void Harness::choose_menu_item(std::string_view id) {
    for (const auto& tray : impl_->world->trays) {
        if (!tray.spec.menu)
            continue;
        // The first tray menu item whose id matches is chosen, and its own state is sent.
        for (const auto& item : tray.spec.menu->items())
            if (item.id() == id) {
                impl_->app->menu_item_chosen(item.state());
                run_pending();
                return;
            }
    }
    // An id that no menu holds still reaches the listeners, as a foreign menu's would.
    auto stray = std::make_shared<detail::MenuItemState>();
    stray->id = std::string(id);
    impl_->app->menu_item_chosen(stray);
    run_pending();
}

void Harness::tray_event(const TrayIconEvent& event) {
    impl_->app->tray_icon_event(event);
    run_pending();
}

void Harness::press_shortcut(const global_shortcut::Shortcut& shortcut) {
    impl_->app->shortcut_event(shortcut.id(), global_shortcut::ShortcutState::pressed);
    run_pending();
}

void Harness::release_shortcut(const global_shortcut::Shortcut& shortcut) {
    impl_->app->shortcut_event(shortcut.id(), global_shortcut::ShortcutState::released);
    run_pending();
}

void Harness::fail_operation(std::string_view label, Operation operation) {
    // Operations are kept per label; World::fails is what the platform checks against this set.
    impl_->world->failures[std::string(label)].insert(std::move(operation));
}

void Harness::clear_failures(std::string_view label) {
    impl_->world->failures.erase(std::string(label));
}

void Harness::set_monitor(const Monitor& monitor) {
    impl_->world->monitor = monitor;
}

void Harness::add_monitor(const Monitor& monitor) {
    impl_->world->other_monitors.push_back(monitor);
}

void Harness::set_cursor_position(PhysicalPosition position) {
    impl_->world->cursor = position;
}

void Harness::set_theme(Theme theme) {
    impl_->world->theme = theme;
}

void Harness::set_frame_extents(std::uint32_t horizontal, std::uint32_t vertical) {
    impl_->world->frame_horizontal = horizontal;
    impl_->world->frame_vertical = vertical;
}

void Harness::fail_menu_item(std::string_view id) {
    impl_->world->failing_menu_items.insert(std::string(id));
}

void Harness::fail_tray_build(bool fail) {
    impl_->world->fail_tray = fail;
}

void Harness::refuse_shortcut(const global_shortcut::Shortcut& shortcut) {
    impl_->world->refused.push_back(shortcut);
}

void Harness::fail_process_start(bool fail) {
    impl_->world->fail_process = fail;
}

void Harness::set_dialog_responder(
    std::function<std::optional<bool>(const DialogRecord&)> responder) {
    impl_->world->dialog_responder = std::move(responder);
}

void Harness::answer_dialog(std::size_t index, bool answer) {
    auto& world = *impl_->world;
    // An index past the end, or a dialog already answered, panics, so each callback runs at most
    // once.
    if (index >= world.dialogs.size() || world.dialogs[index].answer)
        panic(fmt::format("dialog {} is not open", index));
    world.dialogs[index].answer = answer;
    // The record is marked before the callback runs, so anything the callback triggers sees the
    // dialog as answered.
    world.dialog_answers[index](answer);
    run_pending();
}

void Harness::set_file_dialog_responder(
    std::function<std::optional<std::vector<std::string>>(const dialog::FileDialog&)> responder) {
    impl_->world->file_dialog_responder = std::move(responder);
}

void Harness::run_pending() {
    // Tasks posted by running tasks are picked up too; the loop stops only when the queue is
    // empty.
    while (impl_->platform->run_one(false, 0)) {
    }
}

// done is checked before each step, so an already satisfied condition returns true without running
// anything. Each step waits up to 10 ms for a task, and false means the deadline passed first.
bool Harness::run_until(const std::function<bool()>& done, int timeout_ms) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + milliseconds(timeout_ms);
    while (!done()) {
        if (steady_clock::now() >= deadline)
            return false;
        impl_->platform->run_one(true, 10);
    }
    return true;
}

} // namespace skiff::headless
