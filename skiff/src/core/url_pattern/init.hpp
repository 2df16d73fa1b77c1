#pragma once

#include "skiff/error.hpp"
#include "skiff/url_pattern.hpp"

namespace skiff::detail {

// Whether the members are pattern strings (kept as written) or parts of a URL (canonicalised).
enum class InitType { pattern, url };

// The standard's "process a URLPatternInit", starting from a result with every member absent
// (pattern) or empty (url).
Result<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type);

} // namespace skiff::detail
