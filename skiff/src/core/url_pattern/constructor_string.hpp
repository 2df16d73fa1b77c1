#pragma once

#include "skiff/error.hpp"
#include "skiff/url_pattern.hpp"

#include <string_view>

namespace skiff::detail {

// Splits a constructor string such as "https://*.example.com/:path*" into its component
// patterns. The members it cannot find stay absent.
Result<UrlPatternInit> parse_constructor_string(std::string_view input);

} // namespace skiff::detail
