#pragma once

#include <string_view>

namespace skiff::scripts {

// The global script bundle: defines `window.__SKIFF__` in every page when the configuration
// asks for the global API.
std::string_view global_bundle();

// The page script of plug-in `name` ("dialog", "global-shortcut", "notification",
// "positioner", "shell"); empty when the plug-in has none.
std::string_view plugin_page_script(std::string_view name);

} // namespace skiff::scripts
