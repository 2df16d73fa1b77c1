/*
 * Decides which window a window or web-view command acts on, and gives geometry and monitors the
 * JSON object forms those commands answer with.
 */
#include "window_target.hpp"

#include "args.hpp"

#include <fmt/core.h>

namespace skiff::detail::commands {

Result<WebviewWindow> target_window(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(label, optional_string_arg(invocation, "label"));
    // An explicit `label` argument wins; without one, the caller's own window is used.
    const auto& wanted = label->value_or(invocation.caller().window_label);
    if (auto window = app.find_webview_window(wanted))
        return *window;
    // The error names the label that was looked up, e.g. "window `settings` not found".
    return fail(fmt::format("window `{}` not found", wanted));
}

Json position_json(PhysicalPosition position) {
    return {{"x", position.x}, {"y", position.y}};
}

Json size_json(PhysicalSize size) {
    return {{"width", size.width}, {"height", size.height}};
}

Json monitor_json(const std::optional<Monitor>& monitor) {
    // A missing monitor becomes JSON null, not an empty object.
    if (!monitor)
        return nullptr;
    return {{"name", monitor->name},
            {"position", position_json(monitor->position)},
            {"size", size_json(monitor->size)},
            {"scaleFactor", monitor->scale_factor}};
}

} // namespace skiff::detail::commands
