/*
 * Mute state of a window's page, set and read directly on its WebKit web view.
 */
#include "gtk/native_webview.hpp"

namespace skiff::gtk {

Result<void> GtkEngineWebview::set_muted(bool muted) {
    webkit_web_view_set_is_muted(view_, muted);
    return {};
}

Result<bool> GtkEngineWebview::is_muted() const {
    return webkit_web_view_get_is_muted(view_) != FALSE;
}

} // namespace skiff::gtk
