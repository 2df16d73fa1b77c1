// The yardstick of the start-up benchmark: the least a WebKitGTK program does to show a page in
// a 600 by 430 window, with the engine's default settings. It runs until it is ended.
//   bare_webview [--maximize] URL
#include <cstring>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

gboolean on_tls_error(WebKitWebView*, char*, GTlsCertificate*, GTlsCertificateFlags, gpointer) {
    return FALSE;
}

} // namespace

int main(int argc, char** argv) {
    const bool maximize = argc == 3 && std::strcmp(argv[1], "--maximize") == 0;
    if (argc != 2 && !maximize) {
        g_printerr("usage: bare_webview [--maximize] URL\n");
        return 2;
    }
    const char* url = argv[argc - 1];
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 600, 430);
    if (maximize) // as the client's game window is
        gtk_window_maximize(GTK_WINDOW(window));
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
    webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_IGNORE);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    GtkWidget* view = webkit_web_view_new_with_context(context);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_error), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
    gtk_main();
    return 0;
}
