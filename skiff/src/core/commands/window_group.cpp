// The window group: the queries of the calling window (or of the window a `label` names), toggling
// its maximised state and setting its title.

#include "app_state.hpp"
#include "args.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "window_target.hpp"

#include <fmt/core.h>

namespace skiff::detail::commands {
namespace {

// Turns a query's result into its answer: an error passes on unchanged, geometry and monitors take
// the shared object forms, and other values (bool, double, string) convert directly. For example,
// a PhysicalSize of 800 by 600 becomes {"width": 800, "height": 600}.
template <class T>
Result<Json> to_json(Result<T> value) {
    if (!value)
        return std::unexpected(value.error());
    // if constexpr picks the branch at compile time, so each T only has to convert in its own
    // branch.
    if constexpr (std::is_same_v<T, PhysicalPosition>)
        return position_json(*value);
    else if constexpr (std::is_same_v<T, PhysicalSize>)
        return size_json(*value);
    else if constexpr (std::is_same_v<T, std::optional<Monitor>>)
        return monitor_json(*value);
    else
        return Json(*value);
}

// A command that asks the target window one question.
template <class T>
CommandEntry window_query(std::string_view name, Result<T> (WebviewWindow::*query)() const) {
    // The lambda captures the member pointer, so one template serves every const query that takes
    // no arguments; the call goes through `(*window).*query` on the window that was found.
    return {name, answer_with([query](const AppHandle& app, const Invocation& i) -> Result<Json> {
                SKIFF_TRY(window, target_window(app, i));
                return to_json(((*window).*query)());
            })};
}

Result<Json> available_monitors(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    // Answers an array with one object per monitor the platform reports, in the platform's order,
    // or [] when it reports none.
    Json monitors = Json::array();
    for (const auto& monitor : app.state()->platform->monitors())
        monitors.push_back(monitor_json(monitor));
    return monitors;
}

Result<Json> primary_monitor(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    // The platform may have no primary monitor; monitor_json turns that into null.
    return monitor_json(app.state()->platform->primary_monitor());
}

Result<Json> monitor_from_point(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    SKIFF_TRY(x, invocation.number_arg("x"));
    SKIFF_TRY(y, invocation.number_arg("y"));
    // A point belongs to a monitor when it lies in [left, left+width) by [top, top+height). With a
    // monitor at x 0 and width 1920, x 1919.5 is inside and x 1920 is not.
    for (const auto& monitor : app.state()->platform->monitors()) {
        const double left = monitor.position.x, top = monitor.position.y;
        if (*x >= left && *x < left + monitor.size.width && *y >= top &&
            *y < top + monitor.size.height)
            return monitor_json(monitor);
    }
    // A point on no monitor answers null rather than an error.
    return nullptr;
}

Result<Json> cursor_position(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    // Backends without cursor support fail through the Platform default, and to_json passes that
    // error on.
    return to_json(app.state()->platform->cursor_position());
}

// The window's own theme when its record sets one, else the desktop's.
Result<Json> theme(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    std::optional<Theme> chosen;
    // Each matching definition overwrites `chosen`, so the last definition with this label
    // decides.
    for (const auto& definition : app.config().app.windows)
        if (definition.label == window->label())
            chosen = definition.theme;
    if (!chosen) {
        // The desktop is asked only when no record chose a theme, so a desktop without theme
        // support only fails windows that leave their theme unset.
        SKIFF_TRY(desktop, app.state()->platform->system_theme());
        chosen = *desktop;
    }
    // Every theme other than dark is answered as "light".
    return *chosen == Theme::dark ? "dark" : "light";
}

// Maximises or restores, as the maximise button would: a window that may not be maximised stays.
Result<Json> internal_toggle_maximize(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    SKIFF_TRY(maximizable, window->is_maximizable());
    SKIFF_TRY(maximized, window->is_maximized());
    // Checking maximised first means a maximised window is restored even when it is not
    // maximizable; the maximizable flag only guards maximising.
    if (*maximized) {
        SKIFF_TRY(done, window->unmaximize());
    } else if (*maximizable) {
        SKIFF_TRY(done, window->maximize());
    }
    return nullptr;
}

Result<Json> set_title(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    // The title must be a JSON string; a missing key or another type fails with the invalid-args
    // text built in Invocation.
    SKIFF_TRY(title, invocation.string_arg("title"));
    SKIFF_TRY(done, window->set_title(std::move(*title)));
    return nullptr;
}

} // namespace

// The window_query entries wrap WebviewWindow's const getters; the remaining commands need the
// platform, the configuration or arguments, so each has its own function.
std::shared_ptr<Plugin> make_window_group() {
    using W = WebviewWindow;
    return std::make_shared<CommandGroup>(
        "window", std::vector<CommandEntry>{
                      window_query("scale_factor", &W::scale_factor),
                      window_query("inner_position", &W::inner_position),
                      window_query("outer_position", &W::outer_position),
                      window_query("inner_size", &W::inner_size),
                      window_query("outer_size", &W::outer_size),
                      window_query("is_fullscreen", &W::is_fullscreen),
                      window_query("is_minimized", &W::is_minimized),
                      window_query("is_maximized", &W::is_maximized),
                      window_query("is_focused", &W::is_focused),
                      window_query("is_decorated", &W::is_decorated),
                      window_query("is_resizable", &W::is_resizable),
                      window_query("is_maximizable", &W::is_maximizable),
                      window_query("is_minimizable", &W::is_minimizable),
                      window_query("is_closable", &W::is_closable),
                      window_query("is_visible", &W::is_visible),
                      window_query("title", &W::title),
                      window_query("current_monitor", &W::current_monitor),
                      {"primary_monitor", answer_with(primary_monitor)},
                      {"monitor_from_point", answer_with(monitor_from_point)},
                      {"available_monitors", answer_with(available_monitors)},
                      {"cursor_position", answer_with(cursor_position)},
                      {"theme", answer_with(theme)},
                      {"internal_toggle_maximize", answer_with(internal_toggle_maximize)},
                      {"set_title", answer_with(set_title)},
                  });
}

} // namespace skiff::detail::commands
