#pragma once

#include "skiff/error.hpp"
#include "skiff/geometry.hpp"
#include "skiff/url.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace skiff {

class AppHandle;
struct FrameRef;
namespace detail {
struct WindowState;
struct CloseRequestState;
} // namespace detail

// The engine's own web view. On the gtk backend `handle()` is the WebKitWebView.
class EngineWebview {
  public:
    virtual ~EngineWebview() = default;
    virtual void* handle() const = 0;
    virtual Result<void> set_muted(bool muted) = 0;
    virtual Result<bool> is_muted() const = 0;
};

// What a `with_native_webview` closure receives: the backend's controller of the web view.
class NativeWebview {
  public:
    virtual ~NativeWebview() = default;
    // The engine's web view behind the controller; an error when it cannot be obtained.
    virtual Result<std::reference_wrapper<EngineWebview>> engine_webview() const = 0;
};

using NativeWebviewClosure = std::function<void(NativeWebview&)>;

// A handle to a window with its one web view. Cheap to copy; every operation is carried out on
// the event-loop thread (at once when called there, queued and awaited from any other thread).
class WebviewWindow {
  public:
    explicit WebviewWindow(std::shared_ptr<detail::WindowState> state);

    const std::string& label() const;
    AppHandle app_handle() const;

    Result<void> show() const;
    Result<void> hide() const;
    Result<void> close() const;
    Result<void> set_focus() const;
    Result<void> maximize() const;
    Result<void> unmaximize() const;
    Result<void> minimize() const;
    Result<void> set_title(std::string title) const;
    Result<void> set_maximizable(bool maximizable) const;
    Result<void> set_resizable(bool resizable) const;
    // Borderless full screen on the window's current monitor, or back to the windowed state.
    Result<void> set_fullscreen(bool fullscreen) const;
    Result<void> set_outer_position(PhysicalPosition position) const;

    Result<std::string> title() const;
    Result<bool> is_visible() const;
    Result<bool> is_maximizable() const;
    Result<bool> is_maximized() const;
    Result<bool> is_minimizable() const;
    Result<bool> is_minimized() const;
    Result<bool> is_resizable() const;
    Result<bool> is_fullscreen() const;
    Result<bool> is_focused() const;
    Result<bool> is_decorated() const;
    Result<bool> is_closable() const;
    Result<std::optional<Monitor>> current_monitor() const;
    Result<PhysicalPosition> outer_position() const;
    Result<PhysicalSize> outer_size() const;
    Result<PhysicalPosition> inner_position() const;
    Result<PhysicalSize> inner_size() const;
    Result<double> scale_factor() const;

    // The web view.
    Result<void> run_script_in_page(std::string script) const;
    // Runs `script` in one frame's document, if that document is still there.
    Result<void> run_script_in_frame(FrameRef frame, std::string script) const;
    // Runs `closure` once on the event-loop thread with the native web view.
    Result<void> with_native_webview(NativeWebviewClosure closure) const;
    Result<Url> url() const;
    Result<void> navigate(const Url& url) const;

    bool operator==(const WebviewWindow& other) const { return state_ == other.state_; }

    const std::shared_ptr<detail::WindowState>& state() const { return state_; }

  private:
    std::shared_ptr<detail::WindowState> state_;
};

// A close request carries the means to refuse it.
class CloseRequest {
  public:
    explicit CloseRequest(std::shared_ptr<detail::CloseRequestState> state);
    void keep_window_open() const;
    bool is_kept_open() const;

  private:
    std::shared_ptr<detail::CloseRequestState> state_;
};

namespace window_event {
struct CloseRequested {
    CloseRequest request;
};
struct Destroyed {};
struct Moved {
    PhysicalPosition position;
};
struct Resized {
    PhysicalSize size;
};
struct Focused {
    bool focused;
};
} // namespace window_event

using WindowEvent = std::variant<window_event::CloseRequested, window_event::Destroyed,
                                 window_event::Moved, window_event::Resized, window_event::Focused>;

enum class PageLoadPhase { started, finished };

struct PageLoadInfo {
    Url url;
    PageLoadPhase phase;
};

} // namespace skiff
