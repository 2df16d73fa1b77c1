#pragma once

#include "skiff/acl.hpp"
#include "skiff/assets.hpp"
#include "skiff/config.hpp"
#include "skiff/error.hpp"
#include "skiff/image.hpp"
#include "skiff/invoke.hpp"
#include "skiff/package.hpp"
#include "skiff/plugin.hpp"
#include "skiff/window.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace skiff {

namespace detail {
struct AppState;
} // namespace detail

// A handle to the running application. Cheap to copy and safe to use from any thread.
class AppHandle {
  public:
    explicit AppHandle(std::shared_ptr<detail::AppState> state);

    std::optional<WebviewWindow> find_webview_window(std::string_view label) const;
    std::vector<WebviewWindow> webview_windows() const;

    const AppConfiguration& config() const;
    const PackageMetadata& package_info() const;
    std::optional<ImageView> default_window_icon() const;
    const Assets& assets() const;

    // The plug-in of type P that the application holds. Asking for one that was never added is
    // a panic: its state was asked for before it was registered.
    template <class P>
    P& plugin() const {
        return static_cast<P&>(plugin_by_type(typeid(P)));
    }

    // Adds a plug-in to the running application and runs its set-up on the calling thread. On
    // failure the plug-in is not kept.
    Result<void> register_plugin_at_run_time(std::unique_ptr<Plugin> plugin) const;

    // Ends the application with `code` once the event loop gets to it.
    void ask_event_loop_to_exit(int code) const;

    bool on_event_loop_thread() const;

    const std::shared_ptr<detail::AppState>& state() const { return state_; }

  private:
    Plugin& plugin_by_type(const std::type_info& type) const;

    std::shared_ptr<detail::AppState> state_;
};

using SetupHook = std::function<Result<void>(const AppHandle&)>;
using WindowEventHook = std::function<void(const WebviewWindow&, WindowEvent&)>;
using PageLoadHook = std::function<void(const WebviewWindow&, const PageLoadInfo&)>;
using InvokeHook = std::function<bool(Invocation)>;

// What the program hands to the shell beside the builder.
struct StartupContext {
    AppConfiguration configuration;
    PackageMetadata package_metadata;
    std::optional<std::vector<std::uint8_t>> icon_bytes;
    std::optional<ImageView> default_window_icon;
    std::optional<ImageView> tray_icon_image;
    std::unique_ptr<acl::Authority> access_authority;
    std::unique_ptr<Assets> assets;
    std::vector<std::string_view> plugin_page_scripts;
};

// The application before it runs: plug-ins and hooks. Each step consumes the builder.
class Builder {
  public:
    Builder add_plugin(std::unique_ptr<Plugin> plugin) &&;
    Builder setup(SetupHook hook) &&;
    Builder on_window_event(WindowEventHook hook) &&;
    Builder on_page_load(PageLoadHook hook) &&;
    Builder invoke_handler(InvokeHook hook) &&;

    const std::vector<std::unique_ptr<Plugin>>& plugins() const { return plugins_; }
    const SetupHook& setup_hook() const { return setup_; }
    const std::vector<WindowEventHook>& window_event_hooks() const { return window_event_hooks_; }
    const std::shared_ptr<PageLoadHook>& page_load_hook() const { return page_load_; }
    const InvokeHook& invoke_hook() const { return invoke_; }
    std::vector<std::unique_ptr<Plugin>> take_plugins() { return std::move(plugins_); }

  private:
    friend Builder builder_new();
    Builder();

    std::vector<std::unique_ptr<Plugin>> plugins_;
    SetupHook setup_;
    std::vector<WindowEventHook> window_event_hooks_;
    std::shared_ptr<PageLoadHook> page_load_;
    InvokeHook invoke_;
};

// An empty builder: no plug-ins, no listeners, no page-load hook, the shell's own setup hook
// (succeeds) and invoke handler (handles nothing).
Builder builder_new();

inline Builder add_plugin(Builder builder, std::unique_ptr<Plugin> plugin) {
    return std::move(builder).add_plugin(std::move(plugin));
}

// Builds the application, sets up its plug-ins and runs the event loop on the calling thread.
// When the loop stops the process ends from there with the loop's exit code; the call comes back
// only with an error, when the application cannot be started.
Result<void> run_app(Builder builder, StartupContext context);

} // namespace skiff
