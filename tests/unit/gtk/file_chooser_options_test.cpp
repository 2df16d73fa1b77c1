/*
 * Checks the pure helpers behind the file chooser: turning an extension into a case-insensitive
 * glob pattern, collecting a filter's usable patterns, and choosing the start location from a
 * default path for open and save dialogs.
 */
#include "gtk/file_chooser_options.hpp"

#include <gtest/gtest.h>

namespace skiff::gtk {
namespace {

using dialog::FileDialogMode;

TEST(ExtensionPattern, MatchesEitherLetterCaseAndOnlyTheExtension) {
    // Each letter becomes a bracket of both cases, while digits and non-ASCII text stay as they
    // are, so "mp3" becomes "*.[mM][pP]3". A leading "." or "*." is dropped, and the glob
    // characters * ? [ are bracketed so they match literally. A lone "*" matches everything. Empty
    // input, a bare dot and anything with a path separator give no pattern.
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"png", "*.[pP][nN][gG]"},
        {"PNG", "*.[pP][nN][gG]"},
        {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
        {"mp3", "*.[mM][pP]3"},
        {".txt", "*.[tT][xX][tT]"},
        {"*.txt", "*.[tT][xX][tT]"},
        {"*", "*"},
        {"a*b?[c]", "*.[aA][*][bB][?][[][cC]]"},
        {"日志", "*.日志"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"*.", std::nullopt},
        {"a/b", std::nullopt},
        {"a\\b", std::nullopt},
    };
    for (const auto& [extension, pattern] : cases)
        EXPECT_EQ(extension_pattern(extension), pattern) << extension;
}

TEST(ExtensionPattern, FilterKeepsOnlyUsablePatternsInOrder) {
    // Entries that give no pattern, here "" and "x/y", are dropped, and the rest keep their order.
    EXPECT_EQ(filter_patterns({"Images", {"png", "", "JPG", "x/y"}}),
              (std::vector<std::string>{"*.[pP][nN][gG]", "*.[jJ][pP][gG]"}));
    EXPECT_TRUE(filter_patterns({"Nothing", {}}).empty());
}

TEST(StartLocation, FollowsTheDefaultPathForEachMode) {
    struct Case {
        FileDialogMode mode;
        std::string_view path;
        bool is_directory;
        StartLocation expected;
    };
    // A StartLocation holds a folder, a file to select in open mode and a name to propose in save
    // mode. A directory, or a save path ending in a slash, gives just the folder, without the
    // trailing slash.
    const Case cases[] = {
        {FileDialogMode::open, "", false, {}},
        {FileDialogMode::open, "/home/u/saves", true, {"/home/u/saves", {}, {}}},
        {FileDialogMode::save, "/home/u/saves", true, {"/home/u/saves", {}, {}}},
        {FileDialogMode::open, "/home/u/a.sav", false, {"/home/u", "/home/u/a.sav", {}}},
        {FileDialogMode::save, "/home/u/a.sav", false, {"/home/u", {}, "a.sav"}},
        {FileDialogMode::save, "a.sav", false, {{}, {}, "a.sav"}},
        // A bare name gives open nothing to select in a known folder.
        {FileDialogMode::open, "a.sav", false, {}},
        {FileDialogMode::save, "/new/folder/", false, {"/new/folder", {}, {}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(start_location(c.mode, c.path, c.is_directory), c.expected)
            << c.path << (c.mode == FileDialogMode::save ? " (save)" : " (open)");
}

} // namespace
} // namespace skiff::gtk
