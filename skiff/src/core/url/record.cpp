/*
 * Answers scheme questions by fixed string comparison and serialises a record's path, which the
 * URL serialiser appends in place while it notes where the path begins and ends.
 */
#include "url/record.hpp"

namespace skiff::detail {

std::optional<std::uint16_t> default_port(std::string_view scheme) noexcept {
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) noexcept {
    return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
           scheme == "ftp" || scheme == "file";
}

void append_serialized_path(std::string& out, const UrlRecord& url) {
    if (url.opaque_path) {
        out += url.path.front();
        return;
    }
    // Each segment gets a leading slash, so ["a", ""] writes "/a/" and an empty path writes
    // nothing.
    for (const std::string& segment : url.path) {
        out += '/';
        out += segment;
    }
}

std::string serialize_path(const UrlRecord& url) {
    std::string out;
    append_serialized_path(out, url);
    return out;
}

} // namespace skiff::detail
