// The web-view group. A window's one web view fills it: its position and size are the window's
// inner ones.

#include "app_state.hpp"
#include "args.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "window_target.hpp"

namespace skiff::detail::commands {
namespace {

// Answers {"x", "y"} in physical pixels through position_json; a `label` argument picks a window
// other than the caller's.
Result<Json> webview_position(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    SKIFF_TRY(position, window->inner_position());
    return position_json(*position);
}

// Answers {"width", "height"} from the same inner size that the window group's inner_size query
// reports.
Result<Json> webview_size(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    SKIFF_TRY(size, window->inner_size());
    return size_json(*size);
}

// Reaches the backend through the window's state because the inspector is not a WebviewWindow
// method; backends that keep WindowBackend's default fail with "the web inspector is not available
// on this platform".
Result<Json> toggle_devtools(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(window, target_window(app, invocation));
    SKIFF_TRY(done, with_backend(window->state(),
                                 [](WindowBackend& backend) { return backend.toggle_devtools(); }));
    // Success answers JSON null.
    return nullptr;
}

} // namespace

std::shared_ptr<Plugin> make_webview_group() {
    return std::make_shared<CommandGroup>(
        "webview", std::vector<CommandEntry>{
                       {"webview_position", answer_with(webview_position)},
                       {"webview_size", answer_with(webview_size)},
                       {"internal_toggle_devtools", answer_with(toggle_devtools)},
                   });
}

} // namespace skiff::detail::commands
