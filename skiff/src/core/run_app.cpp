/*
 * Builds the application state, runs the platform's event loop, and ends the process. `start_app`
 * moves the startup context and the builder's hooks into a new `AppState`. It then connects the
 * platform, sets up the core command groups and then each plug-in, in that order. It stops at the
 * first failure, stores the error in `status` and returns null. Window creation and the setup hook
 * are posted to run once the loop starts, and `finish_app` gives each plug-in its exit call.
 */
#include "app_state.hpp"
#include "commands/groups.hpp"

#include <cstdlib>

namespace skiff {
namespace detail {

// Returns null after any failure, with `status` holding the error; on success `status` is set to
// success and the state is returned.
std::shared_ptr<AppState> start_app(Builder builder, StartupContext context,
                                    std::unique_ptr<Platform> platform, Result<void>& status) {
    auto app = std::make_shared<AppState>();
    app->platform = std::move(platform);
    // Records the current thread as the loop's thread; `run_app` runs the loop on this same
    // thread.
    app->loop_thread = std::this_thread::get_id();
    app->config = std::move(context.configuration);
    app->package = std::move(context.package_metadata);
    app->default_window_icon = context.default_window_icon;
    app->tray_icon_image = context.tray_icon_image;
    app->authority = std::move(context.access_authority);
    app->assets = std::move(context.assets);
    app->page_scripts = std::move(context.plugin_page_scripts);
    app->setup_hook = builder.setup_hook();
    app->window_event_hooks = builder.window_event_hooks();
    app->page_load_hook = builder.page_load_hook();
    app->invoke_hook = builder.invoke_hook();

    // The platform is connected before any command group or plug-in sees the handle.
    if (auto connected = app->platform->init(*app, app->config); !connected) {
        status = std::unexpected(connected.error());
        return nullptr;
    }
    auto handle = app->handle();
    // Core groups are set up before any plug-in.
    app->command_groups = make_core_command_groups();
    for (const auto& group : app->command_groups)
        if (auto set_up = group->setup(handle); !set_up) {
            status = std::unexpected(set_up.error());
            return nullptr;
        }
    for (auto& plugin : builder.take_plugins()) {
        // Moved into shared ownership so the state's list and plugin snapshots can share it.
        std::shared_ptr<Plugin> shared = std::move(plugin);
        if (auto set_up = shared->setup(handle); !set_up) {
            status = std::unexpected(set_up.error());
            return nullptr;
        }
        // A plug-in is added only after its own setup succeeded; the mutex guards the list against
        // other threads reading it.
        std::lock_guard lock(app->plugins_mutex);
        app->plugins.push_back(std::move(shared));
    }
    // Once the loop runs: every configured window, then the setup hook.
    app->platform->post([app] {
        app->create_windows();
        app->run_setup_hook();
    });
    // Cleared explicitly so the caller sees success even if `status` held an error before.
    status = {};
    return app;
}

// Exit hooks run on a snapshot of the plug-in list; with no exit code set the process ends with 0.
int finish_app(AppState& app) {
    for (const auto& plugin : app.plugin_snapshot())
        plugin->on_exit(app.handle());
    return app.exit_code.value_or(0);
}

} // namespace detail

// On a startup failure the loop never runs and the error is returned.
Result<void> run_app(Builder builder, StartupContext context) {
    Result<void> status;
    auto app =
        detail::start_app(std::move(builder), std::move(context), detail::make_platform(), status);
    if (!app)
        return status;
    app->platform->run_loop();
    // A platform that does not end the process has `run_app` return success without calling
    // `finish_app`.
    if (!app->platform->ends_process())
        return {};
    // Otherwise the process ends here with the code from `finish_app`, and `run_app` does not
    // return.
    std::exit(detail::finish_app(*app));
}

} // namespace skiff
