/*
 * WebviewWindow is a handle over shared window state. Each operation hands with_backend the state
 * and a callable to run on the window's WindowBackend, and the backend's value or error comes back
 * as a Result. Two macros define the parameterless operations and queries, and the setters and
 * script calls capture their arguments in the lambda. CloseRequest is a handle over shared
 * close-request state whose kept_open flag is set by keep_window_open() and read by
 * is_kept_open().
 */
#include "skiff/window.hpp"

#include "app_state.hpp"

namespace skiff {

using detail::WindowBackend;
using detail::with_backend;

// The state is shared, so windows built from the same pointer act on the same window.
WebviewWindow::WebviewWindow(std::shared_ptr<detail::WindowState> state)
    : state_(std::move(state)) {}

const std::string& WebviewWindow::label() const {
    return state_->label;
}

// The state holds the application only weakly; if it has already ended, this panics instead of
// returning an error.
AppHandle WebviewWindow::app_handle() const {
    auto app = state_->app.lock();
    if (!app)
        panic("the application of window `" + state_->label + "` has ended");
    return app->handle();
}

// Defines a const member that forwards to the backend method of the same name; the lambda captures
// nothing.
#define SKIFF_WINDOW_OPERATION(name)                                                               \
    Result<void> WebviewWindow::name() const {                                                     \
        return with_backend(state_, [](WindowBackend& backend) { return backend.name(); });        \
    }
// Each of these returns Result<void> from the backend call of the same name.
SKIFF_WINDOW_OPERATION(show)
SKIFF_WINDOW_OPERATION(hide)
SKIFF_WINDOW_OPERATION(close)
SKIFF_WINDOW_OPERATION(set_focus)
SKIFF_WINDOW_OPERATION(maximize)
SKIFF_WINDOW_OPERATION(unmaximize)
SKIFF_WINDOW_OPERATION(minimize)
#undef SKIFF_WINDOW_OPERATION

#define SKIFF_WINDOW_QUERY(type, name)                                                             \
    Result<type> WebviewWindow::name() const {                                                     \
        return with_backend(state_, [](WindowBackend& backend) { return backend.name(); });        \
    }
SKIFF_WINDOW_QUERY(std::string, title)
SKIFF_WINDOW_QUERY(bool, is_visible)
SKIFF_WINDOW_QUERY(bool, is_maximizable)
SKIFF_WINDOW_QUERY(bool, is_maximized)
SKIFF_WINDOW_QUERY(bool, is_minimizable)
SKIFF_WINDOW_QUERY(bool, is_minimized)
SKIFF_WINDOW_QUERY(bool, is_resizable)
SKIFF_WINDOW_QUERY(bool, is_fullscreen)
SKIFF_WINDOW_QUERY(bool, is_focused)
SKIFF_WINDOW_QUERY(bool, is_decorated)
SKIFF_WINDOW_QUERY(bool, is_closable)
SKIFF_WINDOW_QUERY(std::optional<Monitor>, current_monitor)
SKIFF_WINDOW_QUERY(PhysicalPosition, outer_position)
SKIFF_WINDOW_QUERY(PhysicalSize, outer_size)
SKIFF_WINDOW_QUERY(PhysicalPosition, inner_position)
SKIFF_WINDOW_QUERY(PhysicalSize, inner_size)
SKIFF_WINDOW_QUERY(double, scale_factor)
#undef SKIFF_WINDOW_QUERY

Result<void> WebviewWindow::set_title(std::string title) const {
    // The title is moved into the lambda, which owns it until the backend call.
    return with_backend(state_, [title = std::move(title)](WindowBackend& backend) {
        return backend.set_title(title);
    });
}

Result<void> WebviewWindow::set_maximizable(bool maximizable) const {
    return with_backend(
        state_, [=](WindowBackend& backend) { return backend.set_maximizable(maximizable); });
}

Result<void> WebviewWindow::set_resizable(bool resizable) const {
    return with_backend(state_,
                        [=](WindowBackend& backend) { return backend.set_resizable(resizable); });
}

Result<void> WebviewWindow::set_fullscreen(bool fullscreen) const {
    return with_backend(state_,
                        [=](WindowBackend& backend) { return backend.set_fullscreen(fullscreen); });
}

Result<void> WebviewWindow::set_outer_position(PhysicalPosition position) const {
    return with_backend(
        state_, [=](WindowBackend& backend) { return backend.set_outer_position(position); });
}

// The script is moved into the lambda, which owns it until the backend runs it in the page.
Result<void> WebviewWindow::run_script_in_page(std::string script) const {
    return with_backend(state_, [script = std::move(script)](WindowBackend& backend) {
        return backend.run_script(script);
    });
}

Result<void> WebviewWindow::run_script_in_frame(FrameRef frame, std::string script) const {
    return with_backend(state_, [frame, script = std::move(script)](WindowBackend& backend) {
        return backend.run_script_in_frame(frame, script);
    });
}

// The lambda is mutable so that the closure it owns can be passed to the backend as non-const.
Result<void> WebviewWindow::with_native_webview(NativeWebviewClosure closure) const {
    return with_backend(state_, [closure = std::move(closure)](WindowBackend& backend) mutable {
        return backend.with_native_webview(closure);
    });
}

// The backend reports the URL as text. A backend error is copied out, and a parse failure of that
// text is returned as is.
Result<Url> WebviewWindow::url() const {
    auto text = with_backend(state_, [](WindowBackend& backend) { return backend.url(); });
    if (!text)
        return std::unexpected(text.error());
    return Url::parse(*text);
}

// The backend is handed the URL's href to navigate to.
Result<void> WebviewWindow::navigate(const Url& url) const {
    return with_backend(
        state_, [href = url.href()](WindowBackend& backend) { return backend.navigate(href); });
}

CloseRequest::CloseRequest(std::shared_ptr<detail::CloseRequestState> state)
    : state_(std::move(state)) {}

// The method is const yet sets a flag in the shared state; nothing here clears it again, so later
// calls change nothing.
void CloseRequest::keep_window_open() const {
    state_->kept_open = true;
}

bool CloseRequest::is_kept_open() const {
    return state_->kept_open;
}

} // namespace skiff
