/*
 * Checks the content type picked for a request path by the extension of its last segment.
 */
#include "gtk/content_type.hpp"

#include <gtest/gtest.h>

namespace skiff::gtk {
namespace {

TEST(ContentType, FollowsTheExtensionOfTheLastPathSegment) {
    // Text types carry a UTF-8 charset; letter case of the extension is ignored, as icon.PNG
    // shows. A double extension, an extension on a directory segment, a trailing dot, no extension
    // or an empty path all fall back to octet-stream.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/main.js", "text/javascript; charset=utf-8"},
        {"/styles.css", "text/css; charset=utf-8"},
        {"/assets/skiff.svg", "image/svg+xml"},
        {"/a/b/icon.PNG", "image/png"},
        {"/data.json", "application/json"},
        {"/font.woff2", "font/woff2"},
        {"/archive.tar.gz", "application/octet-stream"},
        {"/dir.js/file", "application/octet-stream"},
        {"/no-extension", "application/octet-stream"},
        {"/trailing.", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(content_type_for(path), type) << path;
}

} // namespace
} // namespace skiff::gtk
