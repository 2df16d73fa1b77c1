#pragma once

// The real platform: GTK 3 and WebKitGTK on X11, the event loop on the process's main thread.

#include "core/platform.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/shortcuts.hpp"
#include "gtk/web_context.hpp"

#include <filesystem>
#include <glib.h>
#include <memory>
#include <string>

namespace skiff::gtk {

class GtkPlatform final : public detail::Platform {
  public:
    GtkPlatform() = default;
    ~GtkPlatform() override;

    Result<void> init(detail::EventSink& sink, const AppConfiguration& config) override;
    void run_loop() override;
    void run_nested_until(const std::function<bool()>& done) override;
    void quit() override;
    void post(std::function<void()> task) override;
    bool ends_process() const override { return true; }

    Result<std::unique_ptr<detail::WindowBackend>>
    create_window(const WindowDefinition& definition, const detail::WebviewSetup& setup) override;
    std::vector<Monitor> monitors() override;

    Result<void> check_menu_item(const detail::MenuItemState& item) override;
    Result<std::unique_ptr<detail::TrayBackend>> create_tray(const TrayIconSpec& spec) override;
    void show_message_dialog(const dialog::MessageDialog& dialog,
                             std::function<void(bool)> on_answer) override;
    Result<std::unique_ptr<detail::ShortcutGrab>>
    grab_shortcut(const global_shortcut::Shortcut& shortcut) override;
    Result<void> launch_process(std::string_view program,
                                std::span<const std::string> args) override;
    Result<void> show_notification(const std::string& title, const std::string& body) override;

    std::optional<Monitor> primary_monitor() override;
    Result<PhysicalPosition> cursor_position() override;
    Result<Theme> system_theme() override;
    void show_file_dialog(const dialog::FileDialog& dialog,
                          std::function<void(FileDialogAnswer)> on_answer) override;

  private:
    using MainLoopPtr = std::unique_ptr<GMainLoop, GFreeWith<g_main_loop_unref>>;

    detail::EventSink* sink_ = nullptr;
    std::string app_name_; // titles pages' alert, confirm and prompt dialogs
    // As the desktop set it: a window's own theme changes GTK's setting for the whole screen.
    bool desktop_prefers_dark_ = false;
    std::filesystem::path extension_directory_;
    MainLoopPtr loop_;
    bool quit_asked_ = false;
    // Created with the first window: it needs that window's web-view setup.
    std::unique_ptr<WebContext> web_context_;
    std::unique_ptr<ShortcutGrabber> shortcuts_;
};

} // namespace skiff::gtk
