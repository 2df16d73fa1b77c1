/*
 * Receives platform events for windows, pages, commands, menus, trays and shortcuts. It wraps each
 * one in a task and passes it to the EventGate, which runs it on the loop or holds it back. Each
 * task looks up its window by label again when it runs, since the window may be gone by then. The
 * file also creates the configured windows, runs the setup hook, and stops the loop once through
 * exit_loop, which sets exit_code.
 */
#include "app_state.hpp"

#include "bridge.hpp"
#include "build_settings.hpp"
#include "shortcut_receiver.hpp"

#include <fmt/core.h>

namespace skiff::detail {

// A window whose backend has been reset is treated as absent; the first live match wins.
std::shared_ptr<WindowState> AppState::window(std::string_view label) const {
    for (const auto& window : windows)
        if (window->label == label && window->backend)
            return window;
    return nullptr;
}

std::shared_ptr<Plugin> AppState::plugin_named(std::string_view name) const {
    std::lock_guard lock(plugins_mutex);
    for (const auto& plugin : plugins)
        if (plugin->name() == name)
            return plugin;
    return nullptr;
}

std::vector<std::shared_ptr<Plugin>> AppState::plugin_snapshot() const {
    std::lock_guard lock(plugins_mutex);
    return plugins;
}

// A shell command group shadows a plug-in of the same name. command_groups is read without the
// lock because it is set up once at start.
std::shared_ptr<Plugin> AppState::command_target(std::string_view name) const {
    for (const auto& group : command_groups)
        if (group->name() == name)
            return group;
    return plugin_named(name);
}

namespace {

std::string start_url(const WindowUrl& url) {
    if (const auto* remote = std::get_if<Url>(&url))
        return remote->href();
    const auto& path = std::get<AppPath>(url).path;
    return (path.starts_with('/') ? "skiff://localhost" : "skiff://localhost/") + path;
}

// The global bundle comes first when enabled, then the page scripts in order.
std::vector<std::string> init_scripts(const AppState& app) {
    std::vector<std::string> scripts;
    if (app.config.app.withGlobalApi)
        scripts.emplace_back(global_script_bundle());
    for (auto script : app.page_scripts)
        scripts.emplace_back(script);
    return scripts;
}

} // namespace

// Panics on the first window that fails, leaving the windows made before it in the list. Each
// WindowState refers back to the app only weakly.
void AppState::create_windows() {
    auto scripts = init_scripts(*this);
    for (const auto& definition : config.app.windows) {
        WebviewSetup setup{
            .identifier = config.identifier,
            .start_url = start_url(definition.url),
            .init_scripts = scripts,
            .assets = assets.get(),
            .trusted_certificate_pem = std::string(trusted_test_certificate()),
            .icon = default_window_icon,
        };
        auto backend = platform->create_window(definition, setup);
        if (!backend)
            panic(fmt::format("failed to create window `{}`: {}", definition.label,
                              backend.error().text()));
        auto state = std::make_shared<WindowState>();
        state->app = weak_from_this();
        state->label = definition.label;
        state->backend = std::move(*backend);
        windows.push_back(std::move(state));
    }
}

void AppState::run_setup_hook() {
    if (auto result = setup_hook(handle()); !result)
        panic("Failed to setup app: " + result.error().text());
}

// exit_code works as a once-flag. loop_stopped makes dispatch from other threads fail instead of
// waiting on a loop that will no longer run its task.
void AppState::exit_loop(int code) {
    if (exit_code)
        return;
    // Nothing that arrives from here on reaches the program's hooks and handlers.
    gate.close();
    exit_code = code;
    loop_stopped = true;
    platform->quit();
}

// The window is looked up when the task runs. The shared request state lets any hook mark the
// window as kept open.
void AppState::close_requested(const std::string& label) {
    gate.deliver([this, label] {
        auto window = this->window(label);
        if (!window)
            return;
        CloseRequest request(std::make_shared<CloseRequestState>());
        WindowEvent event = window_event::CloseRequested{request};
        WebviewWindow handle(window);
        for (const auto& hook : window_event_hooks)
            hook(handle, event);
        // The close goes ahead after the listeners have returned, unless one refused it.
        if (!request.is_kept_open() && window->backend)
            (void)window->backend->close();
    });
}

// The window leaves the list at once, so window(label) stops finding it even before the Destroyed
// hooks run.
void AppState::window_destroyed(const std::string& label) {
    auto found = std::find_if(windows.begin(), windows.end(),
                              [&](const auto& window) { return window->label == label; });
    if (found == windows.end())
        return;
    auto window = *found;
    windows.erase(found);
    auto destroyed = [this, window] {
        WindowEvent event = window_event::Destroyed{};
        WebviewWindow handle(window);
        for (const auto& hook : window_event_hooks)
            hook(handle, event);
        // Checked when the task runs, so the loop ends once no window remains by then.
        if (windows.empty())
            exit_loop(0);
    };
    if (windows.empty()) {
        // The last window is gone, so the application ends: the events held back behind a
        // question (a shortcut, a tray click, a menu choice) would act on a window that no longer
        // exists, and the user has ended the game.
        gate.close();
        // The closed gate delivers nothing more, so the hooks run directly here, and exit_loop(0)
        // follows.
        destroyed();
    } else {
        gate.deliver(std::move(destroyed));
    }
    // The backend may still be on the stack that reported the destruction.
    platform->post([window] { window->backend.reset(); });
}

void AppState::window_event(const std::string& label, WindowEvent event) {
    gate.deliver([this, label, event]() mutable {
        auto window = this->window(label);
        if (!window)
            return;
        WebviewWindow handle(window);
        for (const auto& hook : window_event_hooks)
            hook(handle, event);
    });
}

void AppState::page_load(const std::string& label, std::string_view url, PageLoadPhase phase) {
    // An address the shell cannot parse is not reported.
    auto parsed = Url::parse(url);
    if (!parsed)
        return;
    // The parsed URL and phase move into the task; the label is copied.
    gate.deliver([this, label, info = PageLoadInfo{std::move(*parsed), phase}] {
        auto window = this->window(label);
        if (!window)
            return;
        WebviewWindow handle(window);
        // The hook runs before the plug-ins' own handlers and without the plug-in list's lock,
        // so it may add a plug-in.
        if (auto hook = page_load_hook)
            (*hook)(handle, info);
        // The snapshot lets handlers run without plugins_mutex held.
        for (const auto& plugin : plugin_snapshot())
            plugin->on_page_load(handle, info);
        // The shell's own groups drop what the page before this one left behind.
        for (const auto& group : command_groups)
            group->on_page_load(handle, info);
    });
}

void AppState::page_command(const CommandSource& source, std::string_view request,
                            InvokeReply reply) {
    // Cheap checks first, and the caller's right to the command before its arguments are built.
    auto head = read_request_head(request);
    if (!head) {
        reply.reject(head.error().text());
        return;
    }
    // Rejections up to this point reply at once, without going through the gate.
    auto origin = caller_origins.of(source);
    if (!origin) {
        reply.reject(origin.error().text());
        return;
    }
    // Both the window label and the webview label are taken from source.window_label.
    Caller caller{source.window_label, source.window_label, std::move(*origin),
                  FrameRef{source.frame_id, source.frame_generation, source.main_frame}};
    // Access is decided on arrival; a denied caller never gets its payload parsed.
    auto grants = check_access(*this, head->command, caller);
    if (!grants) {
        reply.reject(grants.error().text());
        return;
    }
    auto invocation = parse_invocation(std::move(*head), std::move(caller), request, reply);
    if (!invocation) {
        reply.reject(invocation.error().text());
        return;
    }
    // The grants decided here travel with the invocation, so dispatch uses them even if delivery
    // is held back.
    gate.deliver(
        [this, invocation = std::move(*invocation), grants = std::move(*grants)]() mutable {
            dispatch_invocation(*this, std::move(invocation), std::move(grants));
        });
}

void AppState::menu_item_chosen(const std::shared_ptr<MenuItemState>& item) {
    // The check toggles at once, before the event is delivered, so the state changes even while
    // delivery is held.
    if (item->kind == MenuItemKind::check)
        item->checked = !item->checked;
    gate.deliver([this, event = MenuEvent{item->id}] {
        auto app = handle();
        // Iterates over a copy so a handler may add or remove trays.
        for (const auto& tray : std::vector(trays))
            if (tray->on_menu_event)
                tray->on_menu_event(app, event);
    });
}

void AppState::tray_icon_event(const TrayIconEvent& event) {
    gate.deliver([this, event] {
        // Only the tray whose id matches receives the event.
        for (const auto& tray : std::vector(trays))
            if (tray->id == event.id && tray->on_tray_icon_event)
                tray->on_tray_icon_event(TrayIcon(tray), event);
    });
}

void AppState::shortcut_event(std::uint32_t shortcut_id, global_shortcut::ShortcutState state) {
    gate.deliver([this, shortcut_id, state] {
        // Only plug-ins that are ShortcutReceivers get the event.
        for (const auto& plugin : plugin_snapshot())
            if (auto* receiver = dynamic_cast<ShortcutReceiver*>(plugin.get()))
                receiver->shortcut_event(handle(), shortcut_id, state);
    });
}

} // namespace skiff::detail
