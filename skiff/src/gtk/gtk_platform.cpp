/*
 * Implements the platform interface on GTK. init forces the X11 backend, names the program, opens
 * the display and finds the bridge extension, then creates the main loop and the shortcut grabber.
 * Most other methods forward to gtk:: helpers. create_window, create_tray, grab_shortcut and
 * system_theme check sink_ or shortcuts_ and fail if init has not run. The first window creates
 * the web context, and later windows share it.
 */
#include "gtk/gtk_platform.hpp"

#include "core/process_posix.hpp"
#include "gtk/desktop_theme.hpp"
#include "gtk/dialog.hpp"
#include "gtk/extension_location.hpp"
#include "gtk/file_dialog.hpp"
#include "gtk/loop_tasks.hpp"
#include "gtk/notify.hpp"
#include "gtk/tray.hpp"
#include "gtk/window_backend.hpp"
#include "gtk/window_geometry.hpp"

#include <gtk/gtk.h>
#include <string>
#include <system_error>

namespace skiff::gtk {

GtkPlatform::~GtkPlatform() = default;

Result<void> GtkPlatform::init(detail::EventSink& sink, const AppConfiguration& config) {
    sink_ = &sink;
    // Window-manager hints and key grabs are X11's; under Wayland this runs through XWayland.
    gdk_set_allowed_backends("x11");
    // Only when nothing has named the program yet. It takes the executable's file name, and a
    // failed readlink leaves the name unset.
    if (g_get_prgname() == nullptr) {
        std::error_code error;
        const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            g_set_prgname(executable.filename().c_str());
    }
    if (config.productName)
        g_set_application_name(config.productName->c_str());
    // With null arguments GTK parses no command line. gtk_init_check returns false instead of
    // exiting when no display opens.
    const bool opened = gtk_init_check(nullptr, nullptr);
    if (!opened)
        return fail("cannot open display");
    // The windows' class (WM_CLASS) is the identifier, which also names the desktop entry, so the
    // desktop groups them under that entry whatever the executable is called. Set after GTK's
    // start-up, which sets a class of its own.
    if (!config.identifier.empty())
        gdk_set_program_class(config.identifier.c_str());
    // An empty string when the configuration gives no product name.
    app_name_ = config.productName.value_or("");
    // Read once here. system_theme uses this stored value and does not query the settings again.
    desktop_prefers_dark_ = settings_prefer_dark();
    auto extension = find_bridge_extension_directory();
    if (!extension)
        return std::unexpected(extension.error());
    extension_directory_ = *extension;

    // A loop on the default context that is not yet running. run_loop starts it.
    loop_ = MainLoopPtr(g_main_loop_new(nullptr, FALSE));
    shortcuts_ = std::make_unique<ShortcutGrabber>(sink);
    return {};
}

void GtkPlatform::run_loop() {
    // g_main_loop_quit on a loop that is not running does not stop a later run, so a quit asked
    // before run_loop is remembered here and the run is skipped.
    if (!quit_asked_)
        g_main_loop_run(loop_.get());
}

void GtkPlatform::run_nested_until(const std::function<bool()>& done) {
    // Whatever makes `done` true arrives as loop work (a posted task, a dialog's answer), and
    // that wakes the iteration.
    while (!done())
        g_main_context_iteration(nullptr, TRUE);
}

void GtkPlatform::quit() {
    quit_asked_ = true;
    // loop_ is null before init, so quit then only sets the flag.
    if (loop_)
        g_main_loop_quit(loop_.get());
}

void GtkPlatform::post(std::function<void()> task) {
    post_to_loop(std::move(task));
}

Result<std::unique_ptr<detail::WindowBackend>>
GtkPlatform::create_window(const WindowDefinition& definition, const detail::WebviewSetup& setup) {
    if (sink_ == nullptr)
        return fail("the platform has not been initialised");
    // The web context is created once, by the first window, with the extension directory found in
    // init. Later windows reuse it.
    if (!web_context_) {
        auto context = WebContext::create(setup, extension_directory_);
        if (!context)
            return std::unexpected(context.error());
        web_context_ = std::move(*context);
    }
    // The backend gets the context's raw pointer, while web_context_ stays owned by the platform.
    return std::make_unique<GtkWindowBackend>(definition, setup, web_context_->get(), *sink_,
                                              app_name_);
}

std::vector<Monitor> GtkPlatform::monitors() {
    return all_monitors();
}

Result<void> GtkPlatform::check_menu_item(const detail::MenuItemState& item) {
    return gtk::check_menu_item(item);
}

Result<std::unique_ptr<detail::TrayBackend>> GtkPlatform::create_tray(const TrayIconSpec& spec) {
    if (sink_ == nullptr)
        return fail("the platform has not been initialised");
    return gtk::create_tray(spec, *sink_);
}

void GtkPlatform::show_message_dialog(const dialog::MessageDialog& dialog,
                                      std::function<void(bool)> on_answer) {
    gtk::show_message_dialog(dialog, std::move(on_answer));
}

Result<std::unique_ptr<detail::ShortcutGrab>>
GtkPlatform::grab_shortcut(const global_shortcut::Shortcut& shortcut) {
    if (!shortcuts_)
        return fail("the platform has not been initialised");
    return shortcuts_->grab(shortcut);
}

Result<void> GtkPlatform::launch_process(std::string_view program,
                                         std::span<const std::string> args) {
    return detail::spawn_detached(program, args);
}

Result<void> GtkPlatform::show_notification(const std::string& title, const std::string& body) {
    return gtk::show_notification(title, body);
}

std::optional<Monitor> GtkPlatform::primary_monitor() {
    return gtk::primary_monitor();
}

Result<PhysicalPosition> GtkPlatform::cursor_position() {
    // pointer_position yields nothing when there is no pointer device, which becomes an error
    // here.
    if (auto position = pointer_position())
        return *position;
    return fail("the cursor position is unknown: there is no pointer");
}

Result<Theme> GtkPlatform::system_theme() {
    if (sink_ == nullptr)
        return fail("the platform has not been initialised");
    return desktop_theme(desktop_prefers_dark_);
}

void GtkPlatform::show_file_dialog(const dialog::FileDialog& dialog,
                                   std::function<void(FileDialogAnswer)> on_answer) {
    gtk::show_file_dialog(dialog, std::move(on_answer));
}

} // namespace skiff::gtk

namespace skiff::detail {

// The factory returns a GtkPlatform that has not been initialised. The caller must run init before
// most methods work.
std::unique_ptr<Platform> make_platform() {
    return std::make_unique<gtk::GtkPlatform>();
}

} // namespace skiff::detail
