/*
 * Computes POSIX-style paths from text alone. normalize does the folding work: join and resolve
 * both finish with it, and extname is built on basename. dirname and basename share the
 * trailing-slash trim, which always keeps a lone "/".
 */
#include "path_ops.hpp"

#include <vector>

namespace skiff::detail::commands::paths {
namespace {

std::string_view without_trailing_slashes(std::string_view path) {
    // Stops at one character, so "/" stays the root instead of becoming empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

} // namespace

bool is_absolute(std::string_view path) {
    return path.starts_with('/');
}

std::string normalize(std::string_view path) {
    if (path.empty())
        return ".";
    const bool absolute = is_absolute(path);
    const bool trailing = path.ends_with('/');
    std::vector<std::string_view> kept;
    std::size_t start = 0;
    // The `<=` reads the segment after the last slash too. For "a/" this yields "a" and then an
    // empty part, which is skipped.
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        auto part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // ".." cancels the previous real component. It is kept at the start of a relative path
            // and dropped at the root. Example: "../a/../.." gives "../..", and "/../a" gives
            // "/a".
            if (!kept.empty() && kept.back() != "..")
                kept.pop_back();
            else if (!absolute)
                kept.push_back(part);
            continue;
        }
        kept.push_back(part);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            result += '/';
        result += kept[i];
    }
    // This also turns "./" into "." before the trailing slash would be added back.
    if (result.empty())
        return ".";
    if (trailing && result != "/")
        result += '/';
    return result;
}

std::string join(std::span<const std::string> parts) {
    std::string joined;
    for (const auto& part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += '/';
        joined += part;
    }
    return normalize(joined);
}

std::string resolve(std::span<const std::string> parts, std::string_view base) {
    std::string resolved;
    // Walks the parts from last to first and stops once the collected path is absolute: ["/a",
    // "b", "/c", "d"] gives "/c/d".
    for (auto part = parts.rbegin(); part != parts.rend() && !is_absolute(resolved); ++part) {
        if (part->empty())
            continue;
        resolved = resolved.empty() ? *part : *part + "/" + resolved;
    }
    if (!is_absolute(resolved))
        resolved = resolved.empty() ? std::string(base) : std::string(base) + "/" + resolved;
    // The trim removes the trailing "/" that normalize keeps, so "/a/b/" resolves to "/a/b".
    return std::string(without_trailing_slashes(normalize(resolved)));
}

std::string dirname(std::string_view path) {
    if (path.empty())
        return ".";
    path = without_trailing_slashes(path);
    if (path == "/")
        return "/";
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    // Example: "/a//b/" trims to "/a//b", and the prefix before the last slash, "/a/", trims to
    // "/a".
    path = without_trailing_slashes(path.substr(0, slash));
    return path.empty() ? "/" : std::string(path);
}

std::string basename(std::string_view path, std::optional<std::string_view> suffix) {
    path = without_trailing_slashes(path);
    if (path == "/")
        return "";
    if (auto slash = path.rfind('/'); slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    // The length test keeps a name equal to its suffix whole: "x.txt" with suffix "x.txt" stays
    // "x.txt".
    if (suffix && !suffix->empty() && path.size() > suffix->size() && path.ends_with(*suffix))
        path.remove_suffix(suffix->size());
    return std::string(path);
}

std::string extname(std::string_view path) {
    auto name = basename(path);
    auto dot = name.rfind('.');
    // A dot at position 0 marks a hidden name, not an extension, so ".profile" gives "".
    if (dot == std::string::npos || dot == 0 || name == "..")
        return "";
    return name.substr(dot);
}

} // namespace skiff::detail::commands::paths
