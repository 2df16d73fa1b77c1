#pragma once

// The interface between skiff's portable core and a backend (gtk, headless). Every method is
// called on the event-loop thread unless it says otherwise; every event a backend reports goes
// to the EventSink on the event-loop thread.

#include "skiff/app.hpp"
#include "skiff/geometry.hpp"
#include "skiff/invoke.hpp"
#include "skiff/plugins/dialog.hpp"
#include "skiff/plugins/global_shortcut.hpp"
#include "skiff/tray.hpp"
#include "skiff/window.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::detail {

struct MenuItemState;

// What a web view needs from the shell when its window is created.
struct WebviewSetup {
    std::string identifier;                // names the data and cache folders
    std::string start_url;                 // a remote address or skiff://localhost/PATH
    std::vector<std::string> init_scripts; // run at document start of every page, in order
    const Assets* assets = nullptr;        // served under skiff://localhost/
    std::string trusted_certificate_pem;   // empty: trust nothing extra (test builds only)
    std::optional<ImageView> icon;         // the application's default window icon
};

class WindowBackend {
  public:
    virtual ~WindowBackend() = default;

    virtual Result<void> show() = 0;
    virtual Result<void> hide() = 0;
    // Destroys the window; the backend then reports window_destroyed.
    virtual Result<void> close() = 0;
    virtual Result<void> set_focus() = 0;
    virtual Result<void> maximize() = 0;
    virtual Result<void> unmaximize() = 0;
    virtual Result<void> minimize() = 0;
    virtual Result<void> set_title(const std::string& title) = 0;
    virtual Result<void> set_maximizable(bool maximizable) = 0;
    virtual Result<void> set_resizable(bool resizable) = 0;
    virtual Result<void> set_fullscreen(bool fullscreen) = 0;
    virtual Result<void> set_outer_position(PhysicalPosition position) = 0;

    virtual Result<std::string> title() = 0;
    virtual Result<bool> is_visible() = 0;
    virtual Result<bool> is_maximizable() = 0;
    virtual Result<bool> is_maximized() = 0;
    virtual Result<bool> is_minimizable() = 0;
    virtual Result<bool> is_minimized() = 0;
    virtual Result<bool> is_resizable() = 0;
    virtual Result<bool> is_fullscreen() = 0;
    virtual Result<bool> is_focused() = 0;
    virtual Result<bool> is_decorated() = 0;
    virtual Result<bool> is_closable() = 0;
    virtual Result<std::optional<Monitor>> current_monitor() = 0;
    virtual Result<PhysicalPosition> outer_position() = 0;
    virtual Result<PhysicalSize> outer_size() = 0;
    virtual Result<PhysicalPosition> inner_position() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;
    virtual Result<double> scale_factor() = 0;

    virtual Result<void> run_script(const std::string& script) = 0;
    // The main frame's document is the page; other frames need a backend that reaches them.
    virtual Result<void> run_script_in_frame(const FrameRef& frame, const std::string& script) {
        if (frame.main)
            return run_script(script);
        return fail("scripts cannot be run in frames on this platform");
    }
    virtual Result<void> with_native_webview(NativeWebviewClosure& closure) = 0;
    virtual Result<std::string> url() = 0;
    virtual Result<void> navigate(const std::string& url) = 0;

    // Opens the engine's inspector, or closes it when open.
    virtual Result<void> toggle_devtools() {
        return fail("the web inspector is not available on this platform");
    }
};

// A tray icon the backend shows; destroying it removes the icon.
class TrayBackend {
  public:
    virtual ~TrayBackend() = default;
};

// A system-wide key grab; destroying it releases the grab.
class ShortcutGrab {
  public:
    virtual ~ShortcutGrab() = default;
};

// Where a page command came from, as the engine reports it.
struct CommandSource {
    std::string window_label;
    std::string frame_url;
    bool main_frame = true;
    std::uint64_t frame_id = 0;
    std::uint32_t frame_generation = 0;
};

class EventSink {
  public:
    virtual ~EventSink() = default;

    // The user asked to close the window. The backend never closes it by itself: the shell asks
    // the listeners and calls WindowBackend::close unless one kept it open.
    virtual void close_requested(const std::string& label) = 0;
    virtual void window_destroyed(const std::string& label) = 0;
    virtual void window_event(const std::string& label, WindowEvent event) = 0;
    virtual void page_load(const std::string& label, std::string_view url, PageLoadPhase phase) = 0;
    // `request` is the page's JSON text {"cmd": NAME, "args": ...}; exactly one answer goes to
    // `reply`, possibly later and from another thread.
    virtual void page_command(const CommandSource& source, std::string_view request,
                              InvokeReply reply) = 0;
    // A menu item was chosen; the backend has already shown a check item's new mark.
    virtual void menu_item_chosen(const std::shared_ptr<MenuItemState>& item) = 0;
    virtual void tray_icon_event(const TrayIconEvent& event) = 0;
    virtual void shortcut_event(std::uint32_t shortcut_id,
                                global_shortcut::ShortcutState state) = 0;
    // Whether a page at `page_url` in window `label` would be let through the access check for
    // `command`: how the backend decides what engine features (script dialogs, downloads) a page
    // gets, by the same table as its commands.
    virtual bool page_may_call(const std::string& label, std::string_view page_url,
                               std::string_view command) const = 0;
};

class Platform {
  public:
    virtual ~Platform() = default;

    // Connects to the display; an error when there is none.
    virtual Result<void> init(EventSink& sink, const AppConfiguration& config) = 0;
    // Runs the loop on the calling thread until quit.
    virtual void run_loop() = 0;
    // Runs loop iterations until `done` answers true, for waits on the event-loop thread.
    virtual void run_nested_until(const std::function<bool()>& done) = 0;
    virtual void quit() = 0;
    // Any thread: runs `task` on the event-loop thread soon, waking the loop.
    virtual void post(std::function<void()> task) = 0;
    // True when the process ends once the loop has stopped; false for in-process test runs.
    virtual bool ends_process() const = 0;

    virtual Result<std::unique_ptr<WindowBackend>> create_window(const WindowDefinition& definition,
                                                                 const WebviewSetup& setup) = 0;
    virtual std::vector<Monitor> monitors() = 0;

    virtual Result<void> check_menu_item(const MenuItemState& item) = 0;
    virtual Result<std::unique_ptr<TrayBackend>> create_tray(const TrayIconSpec& spec) = 0;

    // Shows the dialog without blocking; `on_answer` gets true only for the OK button.
    virtual void show_message_dialog(const dialog::MessageDialog& dialog,
                                     std::function<void(bool)> on_answer) = 0;

    virtual Result<std::unique_ptr<ShortcutGrab>>
    grab_shortcut(const global_shortcut::Shortcut& shortcut) = 0;

    // Any thread. Starts `program` without waiting for it.
    virtual Result<void> launch_process(std::string_view program,
                                        std::span<const std::string> args) = 0;

    virtual Result<void> show_notification(const std::string& title, const std::string& body) = 0;

    // The monitor the desktop calls primary; without a better answer, the first of monitors().
    virtual std::optional<Monitor> primary_monitor() {
        auto all = monitors();
        return all.empty() ? std::nullopt : std::optional<Monitor>(all.front());
    }

    // The pointer's position on the whole screen, in physical pixels.
    virtual Result<PhysicalPosition> cursor_position() {
        return fail("the cursor position is not available on this platform");
    }

    // The desktop's colour theme.
    virtual Result<Theme> system_theme() {
        return fail("the desktop theme is not available on this platform");
    }

    // Shows a file chooser without blocking and without an owner window; `on_answer` runs once on
    // the event-loop thread with the chosen paths, nothing when the user cancelled, or an error.
    using FileDialogAnswer = Result<std::optional<std::vector<std::string>>>;
    virtual void show_file_dialog(const dialog::FileDialog& dialog,
                                  std::function<void(FileDialogAnswer)> on_answer) {
        (void)dialog;
        on_answer(fail("file dialogs are not available on this platform"));
    }
};

// Defined by the backend linked into the program.
std::unique_ptr<Platform> make_platform();

} // namespace skiff::detail
