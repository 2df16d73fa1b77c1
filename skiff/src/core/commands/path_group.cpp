// Path computations for pages. They only compute: no command reads, writes or lists anything
// beyond what resolving a folder's name takes (the user-dirs file, the program's own location).

#include "args.hpp"
#include "base_directories.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "path_ops.hpp"

#include <filesystem>
#include <fmt/core.h>

namespace skiff::detail::commands {
namespace {

// Reads "paths" as an array of strings. A non-string element or one holding a NUL byte fails the
// whole call, with the error naming the argument.
Result<std::vector<std::string>> paths_arg(const Invocation& invocation) {
    SKIFF_TRY(value, invocation.json_arg("paths"));
    if (!value->is_array())
        return std::unexpected(arg_error(invocation, "paths", "expected an array of strings"));
    std::vector<std::string> parts;
    for (const auto& part : *value) {
        if (!part.is_string())
            return std::unexpected(arg_error(invocation, "paths", "expected an array of strings"));
        if (part.get_ref<const std::string&>().find('\0') != std::string::npos)
            return std::unexpected(arg_error(invocation, "paths", "a path cannot hold a NUL byte"));
        parts.push_back(part.get<std::string>());
    }
    return parts;
}

std::string working_folder() {
    std::error_code error;
    auto folder = std::filesystem::current_path(error);
    // When the current folder cannot be read, resolve falls back to the root as its base.
    return error ? std::string("/") : folder.string();
}

Result<Json> resolve_directory(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(directory, invocation.string_arg("directory"));
    SKIFF_TRY(below, optional_path_arg(invocation, "path"));
    // Maps the folder name to a path, using the app's identifier and the process environment.
    SKIFF_TRY(base, base_directory(*directory, app.config().identifier, process_environment()));
    // No "path", or an empty one, answers with the folder itself.
    if (!*below || (*below)->empty())
        return *base;
    // A page names something inside the folder, never a way out of it.
    auto inside = paths::normalize(**below);
    // Normalising first folds "a/../../x" into "../x", which is then refused, while "a/../b"
    // becomes "b" and passes. Absolute paths such as "/x" are refused as well.
    if (paths::is_absolute(inside) || inside == ".." || inside.starts_with("../"))
        return std::unexpected(
            arg_error(invocation, "path", "expected a relative path that stays inside the folder"));
    // Example: base "/data" and path "x/./y//z" give "/data/x/y/z".
    return paths::normalize(*base + "/" + inside);
}

template <class F>
CommandBody on_path(F function) {
    // Wraps a one-string function as a command: it reads the "path" argument, calls the function
    // and answers with its result as JSON.
    return answer_with([function](const AppHandle&, const Invocation& invocation) -> Result<Json> {
        SKIFF_TRY(path, path_arg(invocation, "path"));
        return function(*path);
    });
}

} // namespace

std::shared_ptr<Plugin> make_path_group() {
    return std::make_shared<CommandGroup>(
        "path",
        std::vector<CommandEntry>{
            {"resolve_directory", answer_with(resolve_directory)},
            {"resolve", answer_with([](const AppHandle&, const Invocation& i) -> Result<Json> {
                 SKIFF_TRY(parts, paths_arg(i));
                 // Relative parts are resolved against the process's current folder, or against
                 // the root when that folder cannot be read.
                 return paths::resolve(*parts, working_folder());
             })},
            {"join", answer_with([](const AppHandle&, const Invocation& i) -> Result<Json> {
                 SKIFF_TRY(parts, paths_arg(i));
                 return paths::join(*parts);
             })},
            {"normalize", on_path([](const std::string& path) { return paths::normalize(path); })},
            {"dirname", on_path([](const std::string& path) { return paths::dirname(path); })},
            {"extname", on_path([](const std::string& path) { return paths::extname(path); })},
            {"is_absolute",
             on_path([](const std::string& path) { return paths::is_absolute(path); })},
            {"basename", answer_with([](const AppHandle&, const Invocation& i) -> Result<Json> {
                 SKIFF_TRY(path, path_arg(i, "path"));
                 SKIFF_TRY(suffix, optional_string_arg(i, "ext"));
                 // Without "ext" the suffix is empty, and basename strips nothing.
                 return paths::basename(*path, *suffix);
             })},
        });
}

} // namespace skiff::detail::commands
