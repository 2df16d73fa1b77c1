/*
 * Serves the shell's own pages to WebKit from the Assets a web view was given.
 * register_local_pages installs serve as the scheme's handler on the context. set_local_pages
 * hangs a view's Assets on that view, where serve finds them for each request. serve turns the
 * request's URI into an asset path with local_asset_path and fetches the bytes. It answers with
 * them, with a 404 page, or with an error when the view has no assets.
 */
#include "gtk/local_pages.hpp"

#include "gtk/content_type.hpp"
#include "gtk/glib_ptr.hpp"

#include <libsoup/soup.h>
#include <memory>
#include <vector>

namespace skiff::gtk {
namespace {

constexpr const char* assets_key = "skiff-local-pages";

using SoupHeadersPtr = std::unique_ptr<SoupMessageHeaders, GFreeWith<soup_message_headers_unref>>;

// Takes the body over and streams it from memory, giving the response its exact size, status,
// reason and content type before finishing the request.
void finish(WebKitURISchemeRequest* request, guint status, const char* reason,
            std::string_view content_type, GBytesPtr body) {
    const gsize size = g_bytes_get_size(body.get());
    auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(body.get()));
    auto response = GObjectRef<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
    webkit_uri_scheme_response_set_status(response.get(), status, reason);
    // The type goes in as a header too, so that a text type's character set is honoured.
    const std::string type(content_type);
    SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
    soup_message_headers_replace(headers.get(), "Content-Type", type.c_str());
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    // Released rather than freed here: the response takes the headers over.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void finish_not_found(WebKitURISchemeRequest* request) {
    static constexpr std::string_view body = "404 Not Found";
    finish(request, 404, "Not Found", "text/plain; charset=utf-8",
           GBytesPtr(g_bytes_new_static(body.data(), body.size())));
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const auto* assets =
        view ? static_cast<const Assets*>(g_object_get_data(G_OBJECT(view), assets_key)) : nullptr;
    // A view that never had set_local_pages called, or a request with no view, is finished with an
    // error instead of a 404 page.
    if (assets == nullptr) {
        GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                            "no local pages for this request"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    GUri* parsed = g_uri_parse(
        webkit_uri_scheme_request_get_uri(request),
        static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED), nullptr);
    std::unique_ptr<GUri, GFreeWith<g_uri_unref>> uri(parsed);
    const char* host = uri ? g_uri_get_host(uri.get()) : nullptr;
    // A URI that fails to parse yields an empty host, which local_asset_path refuses, so the
    // request ends as a 404.
    const auto path = local_asset_path(host ? host : "", uri ? g_uri_get_path(uri.get()) : "");
    std::optional<std::vector<std::uint8_t>> bytes;
    if (path)
        bytes = assets->get(*path);
    if (!bytes) {
        finish_not_found(request);
        return;
    }
    // The vector moves to the heap and the GBytes frees it through the callback. Its buffer,
    // pointed at by data, therefore stays valid for as long as the body is read, with no copy
    // made.
    auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(*bytes));
    const auto* data = owned->data();
    const auto size = owned->size();
    GBytesPtr body(g_bytes_new_with_free_func(
        data, size,
        [](gpointer p) {
            std::unique_ptr<std::vector<std::uint8_t>>(static_cast<std::vector<std::uint8_t>*>(p));
        },
        owned.release()));
    finish(request, 200, "OK", content_type_for(*path), std::move(body));
}

} // namespace

void register_local_pages(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, local_scheme, serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, local_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, local_scheme);
}

void set_local_pages(WebKitWebView* view, const Assets* assets) {
    g_object_set_data(G_OBJECT(view), assets_key, const_cast<Assets*>(assets));
}

std::optional<std::string> local_asset_path(std::string_view host, std::string_view path) {
    // Only the host localhost, in any letter case, is served; any other host is not a local page.
    if (g_ascii_strcasecmp(std::string(host).c_str(), "localhost") != 0)
        return std::nullopt;
    // Decoding refuses bad escapes and an encoded NUL or "/".
    GCharPtr decoded(g_uri_unescape_segment(path.data(), path.data() + path.size(), "/"));
    if (decoded == nullptr)
        return std::nullopt;
    // Example: host LOCALHOST with path docs%20a/ decodes to docs a/, gains a leading slash and
    // ends as /docs a/index.html; an empty path becomes /index.html.
    std::string result(decoded.get());
    if (result.empty() || result.front() != '/')
        result.insert(result.begin(), '/');
    if (result.back() == '/')
        result += "index.html";
    return result;
}

} // namespace skiff::gtk
