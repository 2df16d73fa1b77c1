/*
 * Resolves folder kinds to paths using an Environment lookup function instead of reading the
 * environment directly. App kinds append the application identifier to a base kind. Plain kinds
 * come from user-dirs.dirs, from XDG variables with fallbacks below HOME, from TMPDIR or "/tmp",
 * or from the executable's folder. Environment values count only when absolute, and each returns
 * in folder_path's form.
 */
#include "base_directories.hpp"

#include "path_ops.hpp"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fmt/core.h>
#include <fstream>

namespace skiff::detail::commands {
namespace {

// A folder's path in one form: normalised, no trailing "/".
std::string folder_path(std::string_view path) {
    auto normal = paths::normalize(path);
    // The size check keeps the root "/" whole while removing one trailing '/' from any other path.
    if (normal.size() > 1 && normal.ends_with('/'))
        normal.pop_back();
    return normal;
}

// An environment value counts only when it is an absolute path, as the conventions say.
std::optional<std::string> absolute_variable(const Environment& environment,
                                             std::string_view name) {
    // A relative value such as "cache" is ignored, just as an unset one is, so callers fall back
    // to their defaults.
    auto value = environment(name);
    if (value && paths::is_absolute(*value))
        return folder_path(*value);
    return std::nullopt;
}

Result<std::string> home(const Environment& environment) {
    if (auto value = absolute_variable(environment, "HOME"))
        return *value;
    // There is no other source for the home folder, so every fallback below HOME fails with this
    // error.
    return fail("the home folder is not known: HOME is not set to an absolute path");
}

Result<std::string> xdg_folder(const Environment& environment, std::string_view variable,
                               std::string_view under_home) {
    // For example, with XDG_CACHE_HOME unset and HOME=/home/u, asking for the cache folder gives
    // "/home/u/.cache".
    if (auto value = absolute_variable(environment, variable))
        return *value;
    auto base = home(environment);
    if (!base)
        return base;
    return folder_path(*base + "/" + std::string(under_home));
}

// A line `XDG_DOWNLOAD_DIR="$HOME/Downloads"` of user-dirs.dirs.
std::optional<std::string> user_dir_entry(const std::string& line, std::string_view key,
                                          const std::string& home_folder) {
    auto prefix = fmt::format("{}=\"", key);
    // The size check rejects a bare `KEY="`, whose only quote is the opening one, which would
    // otherwise also match ends_with.
    if (!line.starts_with(prefix) || !line.ends_with('"') || line.size() < prefix.size() + 1)
        return std::nullopt;
    auto value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // Only a leading "$HOME" is expanded, so "$HOME/Downloads" becomes "/home/u/Downloads". Any
    // other value must already be absolute.
    if (value.starts_with("$HOME"))
        value = home_folder + value.substr(5);
    if (!paths::is_absolute(value))
        return std::nullopt;
    return folder_path(value);
}

Result<std::string> user_folder(const Environment& environment, std::string_view name,
                                std::string_view key) {
    auto home_folder = home(environment);
    if (!home_folder)
        return home_folder;
    auto config = xdg_folder(environment, "XDG_CONFIG_HOME", ".config");
    if (!config)
        return config;
    // A missing or unreadable file makes the stream fail at once, so the loop reads no lines and
    // the fallback below applies.
    std::ifstream file(*config + "/user-dirs.dirs");
    std::string line;
    std::optional<std::string> found;
    while (std::getline(file, line))
        if (auto entry = user_dir_entry(line, key, *home_folder))
            found = std::move(entry); // the last entry counts
    if (found)
        return *found;
    if (name == "Desktop")
        return *home_folder + "/Desktop";
    return fail(fmt::format("the {} folder is not set on this system", name));
}

Result<std::string> executable_folder() {
    std::error_code error;
    // Reading this link works only where /proc is mounted. The Resource folder is the folder
    // holding the running program.
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return fail(fmt::format("the program's folder is not known: {}", error.message()));
    return executable.parent_path().string();
}

Result<std::string> plain_directory(std::string_view directory, const Environment& environment) {
    struct UserFolder {
        std::string_view name;
        std::string_view key;
    };
    // Maps the names pages use to the keys in user-dirs.dirs.
    static constexpr std::array user_folders = {
        UserFolder{"Desktop", "XDG_DESKTOP_DIR"},    UserFolder{"Document", "XDG_DOCUMENTS_DIR"},
        UserFolder{"Download", "XDG_DOWNLOAD_DIR"},  UserFolder{"Picture", "XDG_PICTURES_DIR"},
        UserFolder{"Audio", "XDG_MUSIC_DIR"},        UserFolder{"Video", "XDG_VIDEOS_DIR"},
        UserFolder{"Public", "XDG_PUBLICSHARE_DIR"}, UserFolder{"Template", "XDG_TEMPLATES_DIR"},
    };
    for (const auto& folder : user_folders)
        if (folder.name == directory)
            return user_folder(environment, folder.name, folder.key);
    if (directory == "Home")
        return home(environment);
    // Data and LocalData resolve to the same folder here.
    if (directory == "Data" || directory == "LocalData")
        return xdg_folder(environment, "XDG_DATA_HOME", ".local/share");
    if (directory == "Config")
        return xdg_folder(environment, "XDG_CONFIG_HOME", ".config");
    if (directory == "Cache")
        return xdg_folder(environment, "XDG_CACHE_HOME", ".cache");
    if (directory == "Executable")
        return xdg_folder(environment, "XDG_BIN_HOME", ".local/bin");
    if (directory == "Font") {
        auto data = xdg_folder(environment, "XDG_DATA_HOME", ".local/share");
        return data ? Result<std::string>(*data + "/fonts") : data;
    }
    if (directory == "Runtime") {
        if (auto value = absolute_variable(environment, "XDG_RUNTIME_DIR"))
            return *value;
        return fail("the runtime folder is not known: XDG_RUNTIME_DIR is not set");
    }
    if (directory == "Temp")
        return absolute_variable(environment, "TMPDIR").value_or("/tmp");
    if (directory == "Resource")
        return executable_folder();
    return fail(fmt::format("unknown directory `{}`", directory));
}

bool valid_folder_name(std::string_view name) {
    // The identifier must be a single path component: an empty name, ".", "..", a slash or a NUL
    // is refused, so app folders stay exactly one level below their base.
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace

Environment process_environment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // Called on the event-loop thread; nothing in the shell sets variables after start-up.
        if (const char* value = std::getenv(std::string(name).c_str()))
            return std::string(value);
        return std::nullopt;
    };
}

Result<std::string> base_directory(std::string_view directory, std::string_view identifier,
                                   const Environment& environment) {
    struct AppFolder {
        std::string_view name;
        std::string_view base;
        std::string_view below;
    };
    // For example, with identifier "my.app" and XDG_DATA_HOME=/d, AppData gives "/d/my.app" and
    // AppLog gives "/d/my.app/logs".
    static constexpr std::array app_folders = {
        AppFolder{"AppData", "Data", ""},     AppFolder{"AppLocalData", "LocalData", ""},
        AppFolder{"AppConfig", "Config", ""}, AppFolder{"AppCache", "Cache", ""},
        AppFolder{"AppLog", "Data", "/logs"},
    };
    for (const auto& folder : app_folders) {
        if (folder.name != directory)
            continue;
        // The identifier is checked only for app kinds, because plain kinds never use it.
        if (!valid_folder_name(identifier))
            return fail(fmt::format("the identifier `{}` cannot name a folder", identifier));
        auto base = plain_directory(folder.base, environment);
        if (!base)
            return base;
        return fmt::format("{}/{}{}", *base, identifier, folder.below);
    }
    // Kinds that are not app kinds go straight to the plain lookup, which reports unknown names as
    // an error.
    return plain_directory(directory, environment);
}

} // namespace skiff::detail::commands
