#pragma once

// The folders that pages name by kind ("AppData", "Download", ...), found as the freedesktop base
// directory and user directory conventions say.

#include "skiff/error.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace skiff::detail::commands {

using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The process's own environment.
Environment process_environment();

// The folder of kind `directory` for the application `identifier`. The user folders (Desktop,
// Document, ...) come from "user-dirs.dirs" in the configuration folder; Desktop falls back to
// "~/Desktop", the others are an error when that file does not name them.
Result<std::string> base_directory(std::string_view directory, std::string_view identifier,
                                   const Environment& environment);

} // namespace skiff::detail::commands
