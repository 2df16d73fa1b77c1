/*
 * Gives program code a handle on the shared application state: windows, configuration, assets,
 * plug-ins and the event loop. Reads of the window list in webview_windows go through dispatch to
 * the event-loop thread. Plug-in lookups and registration take plugins_mutex.
 */
#include "app_state.hpp"
#include "skiff/app.hpp"

#include <cstdlib>
#include <cxxabi.h>
#include <fmt/core.h>
#include <memory>

namespace skiff {

AppHandle::AppHandle(std::shared_ptr<detail::AppState> state) : state_(std::move(state)) {}

// Finds only windows whose backend is still alive, and does not go through dispatch.
std::optional<WebviewWindow> AppHandle::find_webview_window(std::string_view label) const {
    if (auto window = state_->window(label))
        return WebviewWindow(window);
    return std::nullopt;
}

// When the loop has stopped, dispatch fails and the result is an empty vector.
std::vector<WebviewWindow> AppHandle::webview_windows() const {
    auto windows = state_->dispatch([this]() -> Result<std::vector<WebviewWindow>> {
        std::vector<WebviewWindow> result;
        for (const auto& window : state_->windows)
            result.emplace_back(window);
        return result;
    });
    return windows.value_or(std::vector<WebviewWindow>{});
}

const AppConfiguration& AppHandle::config() const {
    return state_->config;
}
const PackageMetadata& AppHandle::package_info() const {
    return state_->package;
}
std::optional<ImageView> AppHandle::default_window_icon() const {
    return state_->default_window_icon;
}
const Assets& AppHandle::assets() const {
    return *state_->assets;
}

namespace {

// Falls back to the raw name when demangling fails; the buffer is released with free.
std::string readable_name(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? name.get() : type.name();
}

} // namespace

// Matches the exact dynamic type via typeid, so a subclass of the requested type is not found. The
// lock is released before panicking.
Plugin& AppHandle::plugin_by_type(const std::type_info& type) const {
    {
        std::lock_guard lock(state_->plugins_mutex);
        for (const auto& plugin : state_->plugins)
            if (typeid(*plugin) == type)
                return *plugin;
    }
    panic(fmt::format("state of plug-in `{}` was asked for before it was registered",
                      readable_name(type)));
}

// The name is checked under the lock, and setup runs without it so it can use this handle. The
// lock is then retaken to append.
Result<void> AppHandle::register_plugin_at_run_time(std::unique_ptr<Plugin> plugin) const {
    std::shared_ptr<Plugin> shared = std::move(plugin);
    {
        std::lock_guard lock(state_->plugins_mutex);
        for (const auto& existing : state_->plugins)
            if (existing->name() == shared->name())
                return fail(fmt::format("plug-in `{}` is already registered", shared->name()));
    }
    if (auto set_up = shared->setup(*this); !set_up)
        return std::unexpected(set_up.error());
    std::lock_guard lock(state_->plugins_mutex);
    state_->plugins.push_back(std::move(shared));
    return {};
}

// On the loop thread it exits at once; otherwise the exit is posted. The task holds its own shared
// pointer so the state lives until it runs.
void AppHandle::ask_event_loop_to_exit(int code) const {
    auto state = state_;
    if (state->on_loop_thread()) {
        state->exit_loop(code);
        return;
    }
    state->platform->post([state, code] { state->exit_loop(code); });
}

bool AppHandle::on_event_loop_thread() const {
    return state_->on_loop_thread();
}

} // namespace skiff
