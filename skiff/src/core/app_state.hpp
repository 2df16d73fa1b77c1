#pragma once

#include "caller_origin.hpp"
#include "platform.hpp"
#include "skiff/app.hpp"
#include "skiff/menu.hpp"
#include "skiff/tray.hpp"

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace skiff::detail {

struct AppState;

struct WindowState {
    std::weak_ptr<AppState> app;
    std::string label;
    std::unique_ptr<WindowBackend> backend;
};

struct CloseRequestState {
    std::atomic<bool> kept_open = false;
};

struct MenuItemState {
    std::string id;
    MenuItemKind kind = MenuItemKind::plain;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::optional<std::string> accelerator;
};

struct MenuState {
    std::vector<MenuItem> items;
};

struct TrayIconState {
    std::weak_ptr<AppState> app;
    std::string id;
    TrayMenuHandler on_menu_event;
    TrayIconHandler on_tray_icon_event;
    std::unique_ptr<TrayBackend> backend;
};

// While a wait on the event-loop thread holds it, the program's hooks and handlers do not run:
// their events queue up and run, in order, once the last hold is released.
class EventGate {
  public:
    explicit EventGate(std::function<void(std::function<void()>)> post) : post_(std::move(post)) {}

    void deliver(std::function<void()> event);
    void hold();
    void release();
    // The application is ending: what is held back is dropped, and nothing more is delivered.
    void close();

  private:
    void drain();

    std::function<void(std::function<void()>)> post_;
    int holds_ = 0;
    bool closed_ = false;
    std::deque<std::function<void()>> deferred_;
};

struct AppState : EventSink, std::enable_shared_from_this<AppState> {
    std::unique_ptr<Platform> platform;
    std::thread::id loop_thread;
    std::atomic<bool> loop_stopped = false;
    std::optional<int> exit_code;

    AppConfiguration config;
    PackageMetadata package;
    std::optional<ImageView> default_window_icon;
    std::optional<ImageView> tray_icon_image;
    std::unique_ptr<acl::Authority> authority;
    std::unique_ptr<Assets> assets;
    std::vector<std::string_view> page_scripts;

    // Guards the plug-in list; never held while a hook or a plug-in's command runs.
    mutable std::mutex plugins_mutex;
    std::vector<std::shared_ptr<Plugin>> plugins;
    // The shell's own command groups, set up once at start.
    std::vector<std::shared_ptr<Plugin>> command_groups;

    SetupHook setup_hook;
    std::vector<WindowEventHook> window_event_hooks;
    std::shared_ptr<PageLoadHook> page_load_hook;
    InvokeHook invoke_hook;
    CallerOrigins caller_origins;

    std::vector<std::shared_ptr<WindowState>> windows;
    std::vector<std::shared_ptr<TrayIconState>> trays;
    EventGate gate{[this](std::function<void()> task) { platform->post(std::move(task)); }};

    AppHandle handle() { return AppHandle(shared_from_this()); }

    bool on_loop_thread() const { return std::this_thread::get_id() == loop_thread; }

    // Carries `operation` out on the event-loop thread: at once there, else queued and awaited.
    template <class F>
    auto dispatch(F&& operation) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        if (on_loop_thread())
            return operation();
        if (loop_stopped)
            return R(fail("the event loop has stopped"));
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(operation));
        auto result = task->get_future();
        platform->post([task] { (*task)(); });
        return result.get();
    }

    std::shared_ptr<WindowState> window(std::string_view label) const;
    std::shared_ptr<Plugin> plugin_named(std::string_view name) const;
    // The plug-ins as they are now, taken under the lock, so callers can run them without it.
    std::vector<std::shared_ptr<Plugin>> plugin_snapshot() const;
    // The command group or plug-in that serves "plugin:NAME|…".
    std::shared_ptr<Plugin> command_target(std::string_view name) const;

    void create_windows();
    void run_setup_hook();
    void exit_loop(int code);

    // EventSink
    void close_requested(const std::string& label) override;
    void window_destroyed(const std::string& label) override;
    void window_event(const std::string& label, WindowEvent event) override;
    void page_load(const std::string& label, std::string_view url, PageLoadPhase phase) override;
    void page_command(const CommandSource& source, std::string_view request,
                      InvokeReply reply) override;
    void menu_item_chosen(const std::shared_ptr<MenuItemState>& item) override;
    void tray_icon_event(const TrayIconEvent& event) override;
    void shortcut_event(std::uint32_t shortcut_id, global_shortcut::ShortcutState state) override;
    bool page_may_call(const std::string& label, std::string_view page_url,
                       std::string_view command) const override;
};

// The exit path once the loop has stopped: every plug-in's on_exit, then the code the process
// ends with.
int finish_app(AppState& app);

// Runs `operation` on the window's backend on the event-loop thread.
template <class F>
auto with_backend(const std::shared_ptr<WindowState>& window, F&& operation)
    -> std::invoke_result_t<F, WindowBackend&> {
    using R = std::invoke_result_t<F, WindowBackend&>;
    auto app = window->app.lock();
    if (!app)
        return R(fail("the application has ended"));
    return app->dispatch([window, op = std::forward<F>(operation)]() mutable -> R {
        if (!window->backend)
            return R(fail("window `" + window->label + "` has been destroyed"));
        return op(*window->backend);
    });
}

} // namespace skiff::detail
