#include "gtk/window_backend.hpp"

#include "gtk/bridge_protocol.hpp"
#include "gtk/command_bridge.hpp"
#include "gtk/downloads.hpp"
#include "gtk/frame_extents.hpp"
#include "gtk/local_pages.hpp"
#include "gtk/process_recovery.hpp"
#include "gtk/render_path.hpp"
#include "gtk/script_dialogs.hpp"
#include "gtk/view_holder.hpp"
#include "gtk/window_geometry.hpp"

#include <cmath>
#include <cstdio>
#include <gdk/gdkx.h>
#include <string_view>
#include <utility>

namespace skiff::gtk {
namespace {

int logical(double pixels) {
    return static_cast<int>(std::lround(pixels));
}

std::string valid_utf8(const std::string& text) {
    GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return valid.get();
}

// The pages' own colour: what shows before a page has drawn and where the window has grown ahead
// of the page, instead of the dark theme's grey.
constexpr GdkRGBA page_background{1.0, 1.0, 1.0, 1.0};
constexpr std::string_view window_background_css = "window { background-color: #ffffff; }";

// The icon of every window created without one of its own, dialogs included. Bytes that do not
// make a width x height RGBA image leave GTK's own default.
void set_default_window_icon(const std::optional<ImageView>& icon) {
    if (!icon || icon->width == 0 || icon->height == 0 || icon->width > G_MAXINT / 4 ||
        icon->height > G_MAXINT || icon->rgba.size() != std::size_t{icon->width} * icon->height * 4)
        return;
    GBytesPtr bytes(g_bytes_new(icon->rgba.data(), icon->rgba.size()));
    auto pixbuf = GObjectRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_bytes(
        bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon->width),
        static_cast<int>(icon->height), static_cast<int>(icon->width) * 4));
    gtk_window_set_default_icon(pixbuf.get());
}

void paint_window_background(GtkWidget* window) {
    auto css = GObjectRef<GtkCssProvider>::adopt(gtk_css_provider_new());
    gtk_css_provider_load_from_data(css.get(), window_background_css.data(),
                                    static_cast<gssize>(window_background_css.size()), nullptr);
    gtk_style_context_add_provider(gtk_widget_get_style_context(window),
                                   GTK_STYLE_PROVIDER(css.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

constexpr auto maximised_or_fullscreen =
    static_cast<GdkWindowState>(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN);

} // namespace

GtkWindowBackend::GtkWindowBackend(const WindowDefinition& definition,
                                   const detail::WebviewSetup& setup, WebKitWebContext* context,
                                   detail::EventSink& sink, std::string app_name)
    : sink_(sink), label_(definition.label), app_name_(std::move(app_name)),
      start_url_(setup.start_url) {
    abilities_ = {definition.resizable, definition.maximizable, definition.minimizable,
                  definition.closable};
    set_default_window_icon(setup.icon);
    build_window(definition);
    build_webview(setup, context);
    connect_signals();
    // The page is asked for before anything it does not need: the window-manager hints are a
    // round trip to the X server, and the theme (applied when the window is first shown) a
    // reload of all of GTK's style.
    webkit_web_view_load_uri(view_.get(), setup.start_url.c_str());
    theme_ = definition.theme;
    // The toplevel alone is realized now, so that the window-manager hints are in place before
    // the window is mapped and every query (the frame the window manager will add, for one) has
    // a window to ask. The web view joins it only when it is first shown: a web view realized
    // before it is mapped makes its first draw wait for a frame that never comes.
    gtk_widget_realize(window_.get());
    apply_abilities();

    if (definition.maximized)
        (void)maximize();
    if (definition.fullscreen)
        (void)set_fullscreen(true);
    if (definition.visible)
        (void)show();
}

GtkWindowBackend::~GtkWindowBackend() {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(view_.get()), this);
    g_signal_handlers_disconnect_by_data(view_.get(), this);
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    if (!destroyed_)
        gtk_widget_destroy(window_.get());
}

void GtkWindowBackend::build_window(const WindowDefinition& definition) {
    window_ = GObjectRef<GtkWidget>::retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* win = window();
    gtk_window_set_title(win, valid_utf8(definition.title).c_str());
    paint_window_background(window_.get());
    gtk_window_set_default_size(win, logical(definition.width), logical(definition.height));
    gtk_window_set_resizable(win, definition.resizable);
    gtk_window_set_decorated(win, definition.decorations);
    gtk_window_set_deletable(win, definition.closable);
    gtk_window_set_focus_on_map(win, definition.focus);
    gtk_window_set_keep_above(win, definition.alwaysOnTop);
    gtk_window_set_keep_below(win, definition.alwaysOnBottom);
    gtk_window_set_skip_taskbar_hint(win, definition.skipTaskbar);
    if (definition.visibleOnAllWorkspaces)
        gtk_window_stick(win);

    GdkGeometry limits{};
    unsigned mask = 0;
    if (definition.minWidth || definition.minHeight) {
        limits.min_width = logical(definition.minWidth.value_or(0));
        limits.min_height = logical(definition.minHeight.value_or(0));
        mask |= GDK_HINT_MIN_SIZE;
    }
    if (definition.maxWidth || definition.maxHeight) {
        limits.max_width = logical(definition.maxWidth.value_or(G_MAXSHORT));
        limits.max_height = logical(definition.maxHeight.value_or(G_MAXSHORT));
        mask |= GDK_HINT_MAX_SIZE;
    }
    if (mask != 0)
        gtk_window_set_geometry_hints(win, nullptr, &limits, static_cast<GdkWindowHints>(mask));

    if (definition.x && definition.y)
        gtk_window_move(win, logical(*definition.x), logical(*definition.y));
    else if (definition.center)
        gtk_window_set_position(win, GTK_WIN_POS_CENTER);
}

void GtkWindowBackend::build_webview(const detail::WebviewSetup& setup, WebKitWebContext* context) {
    auto content = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    for (const std::string& source : setup.init_scripts) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), script);
        webkit_user_script_unref(script);
    }
    keep_dialogs_to_the_main_frame(content.get());
    view_ = GObjectRef<WebKitWebView>::retain(
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                     "user-content-manager", content.get(), nullptr)));
    webkit_web_view_set_background_color(view_.get(), &page_background);
    choose_render_path(webkit_web_view_get_settings(view_.get()), gpu_renders_gl());
    set_local_pages(view_.get(), setup.assets);
    native_ = std::make_unique<GtkNativeWebview>(view_.get());
    holder_ = GObjectRef<GtkWidget>::retain(view_holder_new());
    gtk_container_add(GTK_CONTAINER(holder_.get()), GTK_WIDGET(view_.get()));
    gtk_widget_show_all(holder_.get());
}

void GtkWindowBackend::attach_webview() {
    if (gtk_widget_get_parent(holder_.get()) == nullptr)
        gtk_container_add(GTK_CONTAINER(window_.get()), holder_.get());
}

void GtkWindowBackend::apply_theme() {
    if (!theme_)
        return;
    // The map request goes out first, so the window manager shows the window while the theme
    // reloads; GTK draws the window's first frame only afterwards, in the theme asked for.
    gdk_display_flush(gtk_widget_get_display(window_.get()));
    // GTK 3 keeps the preference per screen, not per window.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme",
                 *std::exchange(theme_, std::nullopt) == Theme::dark, nullptr);
}

void GtkWindowBackend::connect_signals() {
    GtkWidget* win = window_.get();
    g_signal_connect(win, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(win, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect_after(win, "realize", G_CALLBACK(on_realize), this);
    g_signal_connect(win, "window-state-event", G_CALLBACK(on_window_state), this);
    g_signal_connect(win, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(win, "focus-in-event", G_CALLBACK(on_focus_change), this);
    g_signal_connect(win, "focus-out-event", G_CALLBACK(on_focus_change), this);
    g_signal_connect(win, "key-press-event", G_CALLBACK(on_key_press), this);
    WebKitWebView* view = view_.get();
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), this);
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
    g_signal_connect(webkit_web_view_get_context(view), "download-started",
                     G_CALLBACK(on_download_started), this);
}

// Signal handlers. An EventSink call may end in the core dropping this backend (a hook that
// closes the window), so each handler copies what it passes and touches nothing afterwards.

gboolean GtkWindowBackend::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    detail::EventSink& sink = backend.sink_;
    const std::string label = backend.label_;
    sink.close_requested(label);
    return TRUE; // the core decides, and calls close() when nobody kept the window open
}

void GtkWindowBackend::on_destroy(GtkWidget*, gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    backend.destroyed_ = true;
    detail::EventSink& sink = backend.sink_;
    const std::string label = backend.label_;
    sink.window_destroyed(label);
}

void GtkWindowBackend::on_realize(GtkWidget*, gpointer self) {
    // GTK writes its own function hints at realize when the window is not deletable.
    static_cast<GtkWindowBackend*>(self)->apply_abilities();
}

gboolean GtkWindowBackend::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    if ((event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) != 0)
        backend.fullscreen_ = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    // A hidden window keeps its state for when it is shown again (GTK maps it maximised or in
    // full screen again), so a withdrawal does not count as leaving.
    const bool left_both = (event->changed_mask & maximised_or_fullscreen) != 0 &&
                           (event->new_window_state & maximised_or_fullscreen) == 0 &&
                           (event->new_window_state & GDK_WINDOW_STATE_WITHDRAWN) == 0;
    if ((event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0)
        backend.remaximize_pending_ = false;
    if (backend.fixed_size_lifted_ && left_both && !backend.remaximize_pending_) {
        backend.fixed_size_lifted_ = false;
        backend.apply_resizable();
    }
    return FALSE;
}

gboolean GtkWindowBackend::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    const PhysicalPosition position = outer_position_of(backend.window());
    const PhysicalSize inner = inner_size_of(backend.window());
    const bool moved = backend.last_position_ != position;
    const bool resized = backend.last_size_ != inner;
    backend.last_position_ = position;
    backend.last_size_ = inner;
    detail::EventSink& sink = backend.sink_;
    const std::string label = backend.label_;
    if (moved)
        sink.window_event(label, window_event::Moved{position});
    if (resized)
        sink.window_event(label, window_event::Resized{inner});
    return FALSE;
}

gboolean GtkWindowBackend::on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    detail::EventSink& sink = backend.sink_;
    const std::string label = backend.label_;
    sink.window_event(label, window_event::Focused{event->in != FALSE});
    return FALSE;
}

// Ctrl+R and F5 reload the page while the window has the focus, as the window's title and the
// help text tell the player; the page does not see these keys.
gboolean GtkWindowBackend::on_key_press(GtkWidget*, GdkEventKey* event, gpointer self) {
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    const guint key = gdk_keyval_to_lower(event->keyval);
    const bool reload = (key == GDK_KEY_r && modifiers == GDK_CONTROL_MASK) ||
                        (key == GDK_KEY_F5 && modifiers == 0);
    if (!reload)
        return FALSE;
    webkit_web_view_reload(static_cast<GtkWindowBackend*>(self)->view_.get());
    return TRUE;
}

void GtkWindowBackend::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    // "Started" is when the new page's content begins to load: at commit, past any redirect, with
    // the new document in place. WebKit's own start comes before the first request is answered,
    // with the address from before any redirect, while the page being left is still shown.
    PageLoadPhase phase;
    if (event == WEBKIT_LOAD_COMMITTED)
        phase = PageLoadPhase::started;
    else if (event == WEBKIT_LOAD_FINISHED)
        phase = PageLoadPhase::finished;
    else
        return;
    const char* uri = webkit_web_view_get_uri(view);
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    if (phase == PageLoadPhase::started)
        backend.committed_uri_ = uri != nullptr ? uri : "";
    if (uri == nullptr || *uri == '\0')
        return;
    detail::EventSink& sink = backend.sink_;
    const std::string label = backend.label_;
    const std::string url = uri;
    sink.page_load(label, url, phase);
}

gboolean GtkWindowBackend::on_user_message(WebKitWebView*, WebKitUserMessage* message,
                                           gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    detail::EventSink& sink = backend.sink_;
    const std::string label = backend.label_;
    return deliver_page_command(sink, label, message) ? TRUE : FALSE;
}

gboolean GtkWindowBackend::on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog,
                                            gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    // Only the main frame's dialogs get here. Its document is the one last committed: a load
    // the shell starts names its address on the view at once, before the page it replaces is
    // gone.
    const char* shown_uri = webkit_web_view_get_uri(view);
    if (!backend.page_may_show_dialogs(backend.committed_uri_) ||
        !backend.page_may_show_dialogs(shown_uri != nullptr ? shown_uri : ""))
        return refuse_script_dialog(dialog);
    std::string title = backend.app_name_;
    if (title.empty()) {
        const char* window_title = gtk_window_get_title(backend.window());
        title = window_title != nullptr ? window_title : "";
    }
    return answer_script_dialog(dialog, title);
}

void GtkWindowBackend::on_download_started(WebKitWebContext*, WebKitDownload* download,
                                           gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    WebKitWebView* view = backend.view_.get();
    if (webkit_download_get_web_view(download) != view)
        return; // another window's
    // The page that asks, and where the file comes from, must both be of pages that may ask for
    // the save dialog. The engine names no frame here: a frame of another origin is kept out by
    // what it can download, its own blob: addresses and responses, and data: addresses, which
    // name no origin and never pass. A link of its own to a file of the maker's site still gets
    // the save dialog.
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* source = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    const char* shown_uri = webkit_web_view_get_uri(view);
    const bool allowed =
        backend.page_may_download(backend.committed_uri_) &&
        backend.page_may_download(shown_uri != nullptr ? shown_uri : "") &&
        backend.page_may_download(download_source(source != nullptr ? source : ""));
    take_over_download(download, allowed);
}

void GtkWindowBackend::on_web_process_terminated(WebKitWebView* view,
                                                 WebKitWebProcessTerminationReason reason,
                                                 gpointer self) {
    auto& backend = *static_cast<GtkWindowBackend*>(self);
    std::fprintf(stderr, "skiff: the web process of window `%s` ended (%s)\n",
                 backend.label_.c_str(),
                 reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit" : "crashed");
    // The ended process took the page's document with it; the next one commits anew.
    backend.committed_uri_.clear();
    const char* uri = webkit_web_view_get_uri(view);
    const std::string page = uri != nullptr && *uri != '\0' ? uri : backend.start_url_;
    recover_page(view, page, backend.reloads_);
}

// State kept by the shell.

bool GtkWindowBackend::page_may_show_dialogs(std::string_view page_url) const {
    return !page_url.empty() && sink_.page_may_call(label_, page_url, dialog_command);
}

bool GtkWindowBackend::page_may_download(std::string_view page_url) const {
    return !page_url.empty() && sink_.page_may_call(label_, page_url, download_command);
}

Result<void> GtkWindowBackend::check_alive() const {
    if (destroyed_)
        return fail("window `" + label_ + "` has been destroyed");
    return {};
}

std::optional<PhysicalPosition> GtkWindowBackend::position_kept_while_hidden() const {
    if (!position_when_hidden_ || gtk_widget_get_visible(window_.get()))
        return std::nullopt;
    const int scale = scale_of(window());
    return PhysicalPosition{position_when_hidden_->first * scale,
                            position_when_hidden_->second * scale};
}

GdkWindowState GtkWindowBackend::window_state() const {
    GdkWindow* gdk_window = gtk_widget_get_window(window_.get());
    return gdk_window != nullptr ? gdk_window_get_state(gdk_window) : GdkWindowState{};
}

void GtkWindowBackend::apply_abilities() {
    WindowAbilities effective = abilities_;
    effective.resizable = gtk_window_get_resizable(window()) != FALSE;
    apply_wm_functions(gtk_widget_get_window(window_.get()), effective);
}

void GtkWindowBackend::apply_resizable() {
    const bool wanted = abilities_.resizable || fixed_size_lifted_;
    if ((gtk_window_get_resizable(window()) != FALSE) != wanted) {
        gtk_window_set_resizable(window(), wanted);
        GdkWindow* gdk_window = gtk_widget_get_window(window_.get());
        if (wanted && gdk_window != nullptr) {
            // GTK would replace the fixed-size hints only at its next layout pass, after a
            // maximise request sent now had already been refused; replace them at once.
            GtkRequisition minimum{};
            gtk_widget_get_preferred_size(window_.get(), &minimum, nullptr);
            GdkGeometry hints{};
            hints.min_width = std::max(minimum.width, 1);
            hints.min_height = std::max(minimum.height, 1);
            gdk_window_set_geometry_hints(gdk_window, &hints, GDK_HINT_MIN_SIZE);
        }
    }
    apply_abilities();
}

void GtkWindowBackend::lift_fixed_size() {
    if (abilities_.resizable || fixed_size_lifted_)
        return;
    fixed_size_lifted_ = true;
    apply_resizable();
}

// Operations.

Result<void> GtkWindowBackend::show() {
    if (auto alive = check_alive(); !alive)
        return alive;
    if (!gtk_widget_get_visible(window_.get()) && position_when_hidden_)
        gtk_window_move(window(), position_when_hidden_->first, position_when_hidden_->second);
    position_when_hidden_.reset();
    attach_webview();
    gtk_widget_show(window_.get());
    apply_theme();
    if ((window_state() & GDK_WINDOW_STATE_ICONIFIED) != 0)
        gtk_window_deiconify(window());
    return {};
}

Result<void> GtkWindowBackend::hide() {
    if (auto alive = check_alive(); !alive)
        return alive;
    if (!gtk_widget_get_visible(window_.get()))
        return {};
    if ((window_state() & maximised_or_fullscreen) == 0) {
        int x = 0, y = 0;
        gtk_window_get_position(window(), &x, &y);
        position_when_hidden_.emplace(x, y);
    }
    gtk_widget_hide(window_.get());
    return {};
}

Result<void> GtkWindowBackend::close() {
    if (auto alive = check_alive(); !alive)
        return alive;
    // Reports window_destroyed, after which this backend may be gone: nothing follows.
    gtk_widget_destroy(window_.get());
    return {};
}

Result<void> GtkWindowBackend::set_focus() {
    if (auto alive = check_alive(); !alive)
        return alive;
    // Presenting a hidden window would show it; focusing asks for no more than focus.
    if (!gtk_widget_get_visible(window_.get()))
        return {};
    GdkWindow* gdk_window = gtk_widget_get_window(window_.get());
    // A current server time, so that the window manager's focus-stealing prevention lets a
    // request made outside any user event through.
    const guint32 time =
        GDK_IS_X11_WINDOW(gdk_window) ? gdk_x11_get_server_time(gdk_window) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(window(), time);
    return {};
}

Result<void> GtkWindowBackend::maximize() {
    if (auto alive = check_alive(); !alive)
        return alive;
    if (abilities_.maximizable)
        lift_fixed_size();
    gtk_window_maximize(window());
    return {};
}

Result<void> GtkWindowBackend::unmaximize() {
    if (auto alive = check_alive(); !alive)
        return alive;
    maximized_under_fullscreen_ = false;
    remaximize_pending_ = false;
    gtk_window_unmaximize(window());
    return {};
}

Result<void> GtkWindowBackend::minimize() {
    if (auto alive = check_alive(); !alive)
        return alive;
    gtk_window_iconify(window());
    return {};
}

Result<void> GtkWindowBackend::set_title(const std::string& title) {
    if (auto alive = check_alive(); !alive)
        return alive;
    gtk_window_set_title(window(), valid_utf8(title).c_str());
    return {};
}

Result<void> GtkWindowBackend::set_maximizable(bool maximizable) {
    if (auto alive = check_alive(); !alive)
        return alive;
    abilities_.maximizable = maximizable;
    apply_abilities();
    return {};
}

Result<void> GtkWindowBackend::set_resizable(bool resizable) {
    if (auto alive = check_alive(); !alive)
        return alive;
    abilities_.resizable = resizable;
    // Fixed-size hints on a maximised window would pin it at that size; they wait until it
    // leaves the state.
    if (!resizable && (window_state() & maximised_or_fullscreen) != 0)
        fixed_size_lifted_ = true;
    apply_resizable();
    return {};
}

Result<void> GtkWindowBackend::set_fullscreen(bool fullscreen) {
    if (auto alive = check_alive(); !alive)
        return alive;
    if (!fullscreen) {
        fullscreen_ = false;
        gtk_window_unfullscreen(window());
        // The window manager may have forgotten (the window was hidden meanwhile) that the
        // window was maximised before; it goes back to that state.
        if (std::exchange(maximized_under_fullscreen_, false)) {
            remaximize_pending_ = true;
            gtk_window_maximize(window());
        }
        return {};
    }
    if (!fullscreen_)
        maximized_under_fullscreen_ = (window_state() & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    fullscreen_ = true;
    lift_fixed_size();
    // Without the window manager's support for naming the monitor, GTK would first move the
    // window to the monitor's corner, and leaving full screen would put it there. A window
    // manager that lacks it fills the monitor that holds the window, which is the one wanted.
    GdkScreen* screen = gtk_widget_get_screen(window_.get());
    const auto monitor = monitor_of(window());
    if (monitor && GDK_IS_X11_SCREEN(screen) &&
        gdk_x11_screen_supports_net_wm_hint(
            screen, gdk_atom_intern_static_string("_NET_WM_FULLSCREEN_MONITORS")))
        gtk_window_fullscreen_on_monitor(window(), screen, monitor->index);
    else
        gtk_window_fullscreen(window());
    return {};
}

Result<void> GtkWindowBackend::set_outer_position(PhysicalPosition position) {
    if (auto alive = check_alive(); !alive)
        return alive;
    // With the default north-west gravity the window manager puts the frame's top-left corner
    // at the requested point.
    const int scale = scale_of(window());
    const int x = position.x / scale;
    const int y = position.y / scale;
    gtk_window_move(window(), x, y);
    if (position_when_hidden_)
        position_when_hidden_.emplace(x, y);
    return {};
}

// Queries.

Result<std::string> GtkWindowBackend::title() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    const char* text = gtk_window_get_title(window());
    return std::string(text != nullptr ? text : "");
}

Result<bool> GtkWindowBackend::is_visible() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return gtk_widget_get_visible(window_.get()) != FALSE;
}

Result<bool> GtkWindowBackend::is_maximizable() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return abilities_.maximizable;
}

Result<bool> GtkWindowBackend::is_maximized() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return (window_state() & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

Result<bool> GtkWindowBackend::is_minimizable() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return abilities_.minimizable;
}

Result<bool> GtkWindowBackend::is_minimized() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return (window_state() & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

Result<bool> GtkWindowBackend::is_resizable() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return abilities_.resizable;
}

Result<bool> GtkWindowBackend::is_fullscreen() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return fullscreen_;
}

Result<bool> GtkWindowBackend::is_focused() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return gtk_window_is_active(window()) != FALSE;
}

Result<bool> GtkWindowBackend::is_decorated() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return gtk_window_get_decorated(window()) != FALSE;
}

Result<bool> GtkWindowBackend::is_closable() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return abilities_.closable;
}

Result<std::optional<Monitor>> GtkWindowBackend::current_monitor() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    if (auto found = monitor_of(window()))
        return describe_monitor(found->monitor, found->index);
    return std::optional<Monitor>();
}

Result<PhysicalPosition> GtkWindowBackend::outer_position() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    if (auto kept = position_kept_while_hidden())
        return *kept;
    return outer_position_of(window());
}

Result<PhysicalSize> GtkWindowBackend::outer_size() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return outer_rect(window()).size;
}

Result<PhysicalPosition> GtkWindowBackend::inner_position() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    if (auto kept = position_kept_while_hidden()) {
        const FrameExtents frame = expected_frame_extents(gtk_widget_get_window(window_.get()));
        return PhysicalPosition{kept->x + frame.left, kept->y + frame.top};
    }
    return inner_rect(window()).position;
}

Result<PhysicalSize> GtkWindowBackend::inner_size() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return inner_size_of(window());
}

Result<double> GtkWindowBackend::scale_factor() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    return static_cast<double>(scale_of(window()));
}

// The web view.

Result<void> GtkWindowBackend::run_script(const std::string& script) {
    if (auto alive = check_alive(); !alive)
        return alive;
    webkit_web_view_evaluate_javascript(view_.get(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    return {};
}

Result<void> GtkWindowBackend::run_script_in_frame(const FrameRef& frame,
                                                   const std::string& script) {
    if (frame.main)
        return run_script(script);
    if (auto alive = check_alive(); !alive)
        return alive;
    // Only the web process can reach a frame; it runs the script if the frame still shows the
    // same document.
    GCharPtr valid(g_utf8_make_valid(script.data(), static_cast<gssize>(script.size())));
    webkit_web_view_send_message_to_page(
        view_.get(),
        webkit_user_message_new(bridge::run_message,
                                g_variant_new(bridge::run_format, static_cast<guint64>(frame.id),
                                              static_cast<guint32>(frame.generation), valid.get())),
        nullptr, nullptr, nullptr);
    return {};
}

Result<void> GtkWindowBackend::with_native_webview(NativeWebviewClosure& closure) {
    if (auto alive = check_alive(); !alive)
        return alive;
    closure(*native_);
    return {};
}

Result<std::string> GtkWindowBackend::url() {
    if (auto alive = check_alive(); !alive)
        return std::unexpected(alive.error());
    const char* uri = webkit_web_view_get_uri(view_.get());
    return std::string(uri != nullptr ? uri : "");
}

Result<void> GtkWindowBackend::navigate(const std::string& url) {
    if (auto alive = check_alive(); !alive)
        return alive;
    webkit_web_view_load_uri(view_.get(), url.c_str());
    return {};
}

Result<void> GtkWindowBackend::toggle_devtools() {
    if (auto alive = check_alive(); !alive)
        return alive;
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_.get());
    // The inspector has a view of its own only while it is open, however it was opened or
    // closed (its own close button, the page's context menu).
    if (webkit_web_inspector_get_web_view(inspector) != nullptr) {
        webkit_web_inspector_close(inspector);
        return {};
    }
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_.get()), TRUE);
    webkit_web_inspector_show(inspector);
    return {};
}

} // namespace skiff::gtk
