#pragma once

#include "skiff/error.hpp"

#include <span>
#include <string>
#include <string_view>

namespace skiff {

class AppHandle;

// Starts `program` with `args` and does not wait for it; its handles are released at once.
// "explorer" names the desktop's address handler. A failed start is an error.
Result<void> launch_process(const AppHandle& app, std::string_view program,
                            std::span<const std::string> args);

} // namespace skiff
