#pragma once

// POSIX path computations on text alone: nothing here looks at the file system.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace skiff::detail::commands::paths {

bool is_absolute(std::string_view path);

// Folds "//", "." and "..": "/a/./b/../c/" is "/a/c/"; ".." stays at the start of a relative
// path and is dropped at the root of an absolute one; an empty result is ".".
std::string normalize(std::string_view path);

// The non-empty parts joined with "/", normalised; "." when there are none.
std::string join(std::span<const std::string> parts);

// An absolute path: the parts from the last absolute one on, joined to `base` when none is
// absolute; normalised, with no trailing "/".
std::string resolve(std::span<const std::string> parts, std::string_view base);

// The path without its last component, as POSIX dirname: "a" gives ".", "/a" gives "/".
std::string dirname(std::string_view path);

// The last component, trailing "/" ignored; without `suffix` when it ends with it and is longer.
std::string basename(std::string_view path, std::optional<std::string_view> suffix = {});

// The last component's extension with its dot: "a.tar.gz" gives ".gz"; "a", ".profile" and ".."
// give "".
std::string extname(std::string_view path);

} // namespace skiff::detail::commands::paths
