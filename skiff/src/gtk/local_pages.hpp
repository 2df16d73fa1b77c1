#pragma once

// The shell's own pages: each web view's AssetTable, served under skiff://localhost/.

#include "skiff/assets.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

inline constexpr const char* local_scheme = "skiff";

// Registers the scheme with the context, as secure and CORS-enabled.
void register_local_pages(WebKitWebContext* context);

// The assets that `view`'s local pages come from; they must outlive the view.
void set_local_pages(WebKitWebView* view, const Assets* assets);

// The asset path a request's host and (still percent-encoded) path name, or nothing when the
// request is not for a local page: "/" and any path ending in "/" name its "index.html".
std::optional<std::string> local_asset_path(std::string_view host, std::string_view path);

} // namespace skiff::gtk
