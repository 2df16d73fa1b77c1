#pragma once

#include <string_view>

namespace skiff::gtk {

// The content type a local page is served with, from its path's extension (case-insensitive).
// Text types carry their character set, since the pages are UTF-8 and need not say so.
std::string_view content_type_for(std::string_view path);

} // namespace skiff::gtk
