#pragma once

#include "skiff/error.hpp"

#include <filesystem>

namespace skiff::gtk {

// The directory that holds the bridge's web-process extension: beside the executable first (an
// installed program), then the build tree, then the install location the build was made for.
Result<std::filesystem::path> find_bridge_extension_directory();

} // namespace skiff::gtk
