/*
 * Checks how a request to the local host is mapped to the name of a bundled asset.
 */
#include "gtk/local_pages.hpp"

#include <gtest/gtest.h>

namespace skiff::gtk {
namespace {

TEST(LocalAssetPath, NamesTheAssetOfALocalhostRequest) {
    // An empty or root path and any path ending in a slash get index.html appended. Percent
    // escapes are decoded into raw bytes, so %20 becomes a space and multibyte UTF-8 escapes
    // become their bytes.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/", "/assets/index.html"},
        {"/assets/skiff.svg", "/assets/skiff.svg"},
        {"/with%20space.js", "/with space.js"},
        {"/%E6%B8%B8%E6%88%8F.png", "/\xE6\xB8\xB8\xE6\x88\x8F.png"},
    };
    for (const auto& [path, asset] : cases)
        EXPECT_EQ(local_asset_path("localhost", path), std::string(asset)) << path;
    // The host name is matched regardless of letter case.
    EXPECT_EQ(local_asset_path("LocalHost", "/main.js"), "/main.js");
}

TEST(LocalAssetPath, IsNothingForAnotherHostOrABadEscape) {
    EXPECT_EQ(local_asset_path("example.com", "/index.html"), std::nullopt);
    EXPECT_EQ(local_asset_path("", "/index.html"), std::nullopt);
    // An encoded NUL, an encoded slash, a non-hex escape and a cut-off escape each make the path
    // unusable.
    for (std::string_view path : {"/a%00b", "/a%2Fb", "/bad%zz", "/cut%4"})
        EXPECT_EQ(local_asset_path("localhost", path), std::nullopt) << path;
}

} // namespace
} // namespace skiff::gtk
