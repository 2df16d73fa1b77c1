/*
 * Maps a path's extension to a content type by searching a fixed table, after lowercasing the
 * extension. A name not in the table, or a last component with no dot, gets
 * application/octet-stream.
 */
#include "gtk/content_type.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace skiff::gtk {
namespace {

// Every key is lowercase, because the lookup lowercases the extension first. Adding an entry also
// needs the array size raised.
constexpr std::array<std::pair<std::string_view, std::string_view>, 31> types{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"txt", "text/plain; charset=utf-8"},
    {"csv", "text/csv; charset=utf-8"},
    {"xml", "application/xml"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"ico", "image/vnd.microsoft.icon"},
    {"wasm", "application/wasm"},
    {"pdf", "application/pdf"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"mp3", "audio/mpeg"},
    {"ogg", "audio/ogg"},
    {"wav", "audio/wav"},
    {"m4a", "audio/mp4"},
    {"mp4", "video/mp4"},
    {"webm", "video/webm"},
}};

constexpr std::string_view fallback = "application/octet-stream";

} // namespace

std::string_view content_type_for(std::string_view path) {
    // When there is no slash, npos + 1 wraps to 0 and the whole path is used. A dot in a folder
    // name never counts: "a.d/README" gives the name "README" and then the fallback.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos)
        return fallback;
    // For example, "x.PNG" gives "png" and so image/png, while "file." gives an empty extension
    // and the fallback.
    std::string extension(name.substr(dot + 1));
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found =
        std::ranges::find(types, extension, &std::pair<std::string_view, std::string_view>::first);
    return found == types.end() ? fallback : found->second;
}

} // namespace skiff::gtk
