#pragma once

// A GtkWindow holding one WebKitWebView.

#include "core/platform.hpp"
#include "gtk/glib_ptr.hpp"
#include "gtk/native_webview.hpp"
#include "gtk/process_recovery.hpp"
#include "gtk/wm_functions.hpp"

#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

class GtkWindowBackend final : public detail::WindowBackend {
  public:
    // Builds the window (hidden unless the definition says visible) and starts loading the
    // start page. `app_name` titles the page's alert, confirm and prompt dialogs; without it,
    // the window's title does.
    GtkWindowBackend(const WindowDefinition& definition, const detail::WebviewSetup& setup,
                     WebKitWebContext* context, detail::EventSink& sink, std::string app_name);
    ~GtkWindowBackend() override;

    GtkWindowBackend(const GtkWindowBackend&) = delete;
    GtkWindowBackend& operator=(const GtkWindowBackend&) = delete;

    Result<void> show() override;
    Result<void> hide() override;
    Result<void> close() override;
    Result<void> set_focus() override;
    Result<void> maximize() override;
    Result<void> unmaximize() override;
    Result<void> minimize() override;
    Result<void> set_title(const std::string& title) override;
    Result<void> set_maximizable(bool maximizable) override;
    Result<void> set_resizable(bool resizable) override;
    Result<void> set_fullscreen(bool fullscreen) override;
    Result<void> set_outer_position(PhysicalPosition position) override;

    Result<std::string> title() override;
    Result<bool> is_visible() override;
    Result<bool> is_maximizable() override;
    Result<bool> is_maximized() override;
    Result<bool> is_minimizable() override;
    Result<bool> is_minimized() override;
    Result<bool> is_resizable() override;
    Result<bool> is_fullscreen() override;
    Result<bool> is_focused() override;
    Result<bool> is_decorated() override;
    Result<bool> is_closable() override;
    Result<std::optional<Monitor>> current_monitor() override;
    Result<PhysicalPosition> outer_position() override;
    Result<PhysicalSize> outer_size() override;
    Result<PhysicalPosition> inner_position() override;
    Result<PhysicalSize> inner_size() override;
    Result<double> scale_factor() override;

    Result<void> run_script(const std::string& script) override;
    Result<void> run_script_in_frame(const FrameRef& frame, const std::string& script) override;
    Result<void> with_native_webview(NativeWebviewClosure& closure) override;
    Result<std::string> url() override;
    Result<void> navigate(const std::string& url) override;
    Result<void> toggle_devtools() override;

  private:
    void build_window(const WindowDefinition& definition);
    void build_webview(const detail::WebviewSetup& setup, WebKitWebContext* context);
    void connect_signals();
    // Puts the web view into the window, once, right before the window is first mapped.
    void attach_webview();
    // The window's theme, once, when it is first shown.
    void apply_theme();

    Result<void> check_alive() const;
    // Pages show alert, confirm and prompt where they would be let call the dialog plug-in.
    static constexpr std::string_view dialog_command = "plugin:dialog|message";
    bool page_may_show_dialogs(std::string_view page_url) const;
    // Pages download where they would be let ask for the save dialog, which every download shows.
    static constexpr std::string_view download_command = "plugin:dialog|save";
    bool page_may_download(std::string_view page_url) const;
    GtkWindow* window() const { return GTK_WINDOW(window_.get()); }
    GdkWindowState window_state() const;
    // The frame's top-left corner that show() will restore; nothing unless hidden by hide().
    std::optional<PhysicalPosition> position_kept_while_hidden() const;

    // GTK's resizable flag, which sets the size hints, follows the kept flag except while the
    // window is (being) maximised or in full screen: fixed-size hints make a window manager
    // refuse both.
    void apply_resizable();
    void lift_fixed_size();
    void apply_abilities();

    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_destroy(GtkWidget*, gpointer self);
    static void on_realize(GtkWidget*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);
    static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
    static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer self);

    detail::EventSink& sink_;
    std::string label_;
    std::string app_name_;
    // The address of the main frame's document since its last commit.
    std::string committed_uri_;
    std::string start_url_;
    // Reloads after the web process ended: a page that keeps ending it gets the local error page.
    ReloadBudget reloads_{3, std::chrono::minutes(1)};
    GObjectRef<GtkWidget> window_;
    GObjectRef<WebKitWebView> view_;
    GObjectRef<GtkWidget> holder_; // the web view's parent, kept while it is not in the window
    std::unique_ptr<GtkNativeWebview> native_;
    bool destroyed_ = false;

    WindowAbilities abilities_;      // as kept by the shell; resizable is the caller's flag
    bool fixed_size_lifted_ = false; // see apply_resizable
    bool fullscreen_ = false;        // as last asked for or last reported by the window manager
    bool maximized_under_fullscreen_ = false; // maximised when full screen was entered
    bool remaximize_pending_ = false;         // leaving full screen, maximised again
    std::optional<PhysicalPosition> last_position_;
    std::optional<PhysicalSize> last_size_;
    // GTK forgets a hidden window's place; show() puts it back.
    std::optional<std::pair<int, int>> position_when_hidden_;
    std::optional<Theme> theme_; // applied at the first show
};

} // namespace skiff::gtk
