#include "gtk/extension_location.hpp"

#include "gtk/bridge_protocol.hpp"

#include <array>
#include <system_error>

#ifndef SKIFF_BRIDGE_EXTENSION_BUILD_DIR
#error "the build names the directory of the bridge extension in SKIFF_BRIDGE_EXTENSION_BUILD_DIR"
#endif
#ifndef SKIFF_BRIDGE_EXTENSION_INSTALL_DIR
#define SKIFF_BRIDGE_EXTENSION_INSTALL_DIR ""
#endif

namespace skiff::gtk {

Result<std::filesystem::path> find_bridge_extension_directory() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    const std::array<fs::path, 3> candidates{
        error ? fs::path() : executable.parent_path() / "skiff-web-extensions",
        fs::path(SKIFF_BRIDGE_EXTENSION_BUILD_DIR),
        fs::path(SKIFF_BRIDGE_EXTENSION_INSTALL_DIR),
    };
    for (const fs::path& directory : candidates) {
        if (!directory.empty() && fs::is_regular_file(directory / bridge::extension_file, error))
            return directory;
    }
    return fail(std::string("the command bridge's web-process extension ") +
                bridge::extension_file + " was not found");
}

} // namespace skiff::gtk
