#pragma once

#include "skiff/error.hpp"

#include <filesystem>

namespace skiff::gtk {

// The directory that holds the bridge's web-process extension, found relative to the running
// program only, so an installed program never reaches into the tree it was built in: first the
// build tree's layout (the directory beside the executable), then the installed layout (the
// extension directory as seen from the installed executable's directory, so any install prefix
// works).
Result<std::filesystem::path> find_bridge_extension_directory();

// The same search from a given executable directory.
Result<std::filesystem::path>
find_bridge_extension_directory(const std::filesystem::path& executable_directory);

} // namespace skiff::gtk
