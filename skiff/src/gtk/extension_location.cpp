/*
 * Finds the directory that holds the bridge's web-process extension by checking two build-set
 * locations under the executable's directory, the build layout first and then the installed one.
 * It returns the first directory that holds the extension file. The form with no argument reads
 * the executable's path from /proc/self/exe and then runs the same search.
 */
#include "gtk/extension_location.hpp"

#include "gtk/bridge_protocol.hpp"

#include <array>
#include <system_error>

// Both set by the build: the extension's directory beside the built executable, and the installed
// extension's directory relative to the installed executable's.
#if !defined(SKIFF_BRIDGE_EXTENSION_BUILD_SUBDIR) ||                                               \
    !defined(SKIFF_BRIDGE_EXTENSION_INSTALL_RELATIVE_DIR)
#error "the build names the bridge extension's directories"
#endif

namespace skiff::gtk {

Result<std::filesystem::path>
find_bridge_extension_directory(const std::filesystem::path& executable_directory) {
    namespace fs = std::filesystem;
    const std::array<fs::path, 2> candidates{
        executable_directory / SKIFF_BRIDGE_EXTENSION_BUILD_SUBDIR,
        executable_directory / SKIFF_BRIDGE_EXTENSION_INSTALL_RELATIVE_DIR,
    };
    for (const fs::path& directory : candidates) {
        std::error_code error;
        // A failed check, such as a missing directory or denied access, goes into `error` and
        // reads as false, so the search moves on to the next candidate rather than throwing.
        if (fs::is_regular_file(directory / bridge::extension_file, error))
            return directory.lexically_normal();
    }
    return fail(std::string("the command bridge's web-process extension ") +
                bridge::extension_file + " was found neither in " + candidates[0].string() +
                " nor in " + candidates[1].lexically_normal().string());
}

Result<std::filesystem::path> find_bridge_extension_directory() {
    std::error_code error;
    // On Linux /proc/self/exe is a symlink to the running executable, so its parent is the
    // directory searched.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return fail("the program's own path is not known, so neither is the command bridge's "
                    "web-process extension: " +
                    error.message());
    return find_bridge_extension_directory(executable.parent_path());
}

} // namespace skiff::gtk
