#include "gtk/file_chooser_options.hpp"

#include <filesystem>

namespace skiff::gtk {

std::optional<std::string> extension_pattern(std::string_view extension) {
    if (extension.starts_with("*."))
        extension.remove_prefix(2);
    else if (extension.starts_with('.'))
        extension.remove_prefix(1);
    if (extension.empty())
        return std::nullopt;
    if (extension == "*")
        return "*";
    // No file name ends in a slash; a backslash is an escape in some glob dialects and not others.
    if (extension.find_first_of("/\\") != std::string_view::npos)
        return std::nullopt;
    std::string pattern = "*.";
    for (const char c : extension) {
        // ASCII letters only, whatever the locale (GTK sets it from the environment).
        const bool lower = c >= 'a' && c <= 'z';
        const bool upper = c >= 'A' && c <= 'Z';
        if (lower || upper) {
            const char base = lower ? static_cast<char>(c - 'a' + 'A') : c;
            pattern += '[';
            pattern += static_cast<char>(base - 'A' + 'a');
            pattern += base;
            pattern += ']';
        } else if (c == '*' || c == '?' || c == '[') {
            // A one-character bracket is literal in every glob dialect GTK and the portals use.
            pattern += '[';
            pattern += c;
            pattern += ']';
        } else {
            pattern += c;
        }
    }
    return pattern;
}

std::vector<std::string> filter_patterns(const dialog::FileFilter& filter) {
    std::vector<std::string> patterns;
    for (const auto& extension : filter.extensions)
        if (auto pattern = extension_pattern(extension))
            patterns.push_back(std::move(*pattern));
    return patterns;
}

StartLocation start_location(dialog::FileDialogMode mode, std::string_view default_path,
                             bool is_directory) {
    StartLocation start;
    if (default_path.empty())
        return start;
    const std::filesystem::path path(default_path);
    if (is_directory) {
        start.folder = path.string();
        return start;
    }
    if (path.has_parent_path())
        start.folder = path.parent_path().string();
    if (!path.has_filename())
        return start;
    if (mode == dialog::FileDialogMode::save)
        start.proposed_name = path.filename().string();
    else if (path.has_parent_path())
        start.selected_file = path.string();
    return start;
}

} // namespace skiff::gtk
