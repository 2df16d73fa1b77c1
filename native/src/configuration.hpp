#pragma once

#include "skiff/app.hpp"
#include "skiff/config.hpp"
#include "skiff/url.hpp"

#include <source_location>
#include <string>
#include <string_view>

namespace vantorra {

inline constexpr std::string_view product_name = "Vantorra";
inline constexpr std::string_view version_text = "1.2.5";
inline constexpr std::string_view short_name = "vtra";

// The one window; every handler finds it by this label.
inline constexpr std::string_view main_window_label = "main";

// "https://" + site host + "/vtra/client/login.php": the maker's client login page.
std::string start_page_address();

// The compiled-in application configuration with its one window "main".
skiff::AppConfiguration app_configuration();

// Compiled-in addresses are taken as valid: one that does not parse is a panic.
skiff::Url parse_compiled_in_url(std::string_view text,
                                 std::source_location where = std::source_location::current());

// Window "main" of `app`; its absence is a panic reported at the caller.
skiff::WebviewWindow
require_main_window(const skiff::AppHandle& app,
                    std::source_location where = std::source_location::current());

} // namespace vantorra
