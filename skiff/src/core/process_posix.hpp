#pragma once

#include "skiff/error.hpp"

#include <span>
#include <string>
#include <string_view>

namespace skiff::detail {

// Starts `program` (looked up on PATH) with `args`, detached: not waited for, no handles kept.
// "explorer" means the desktop's address handler, xdg-open.
Result<void> spawn_detached(std::string_view program, std::span<const std::string> args);

} // namespace skiff::detail
