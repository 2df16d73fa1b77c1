/*
 * Checks that every path-taking command granted to pages refuses a path with an embedded NUL byte,
 * answering with an error that contains "cannot hold a NUL byte". A real file is written first, so
 * a path cut at the NUL would name something that exists. A tray is created only to get a resource
 * id for the tray command. After all cases, the harness must have recorded no started process and
 * no file dialog.
 */
#include "page_api.hpp"

#include <filesystem>
#include <fstream>

namespace skiff {
namespace {

using testing::PageApi;
using namespace std::string_literals;

// A NUL byte would end the path where the system reads it: "secret.png\0.txt" is "secret.png".
TEST(NulBytesInPaths, AreRefusedByEveryCommandThatTakesAPath) {
    PageApi api;
    const auto folder = std::filesystem::path(::testing::TempDir()) / "skiff-nul-path";
    std::filesystem::create_directories(folder);
    const auto secret = (folder / "secret.png").string();
    std::ofstream(secret) << "not shown to pages";
    // The `s` suffix makes a std::string that keeps the NUL and the text after it; a plain string
    // literal would end at the NUL and append nothing.
    const auto cut = secret + "\0.txt"s;
    // The first element of the tray's answer is passed on as the `rid` that set_temp_dir_path
    // needs.
    const auto tray = api.ok("plugin:tray|new", {{"options", {{"id", "nul"}}}})[0];

    struct Case {
        std::string_view command;
        Json args;
    };
    const Case cases[] = {
        {"plugin:image|from_path", {{"path", cut}}},
        {"plugin:path|normalize", {{"path", cut}}},
        {"plugin:path|dirname", {{"path", cut}}},
        {"plugin:path|extname", {{"path", cut}}},
        {"plugin:path|is_absolute", {{"path", cut}}},
        {"plugin:path|basename", {{"path", cut}}},
        {"plugin:path|join", {{"paths", {folder.string(), "secret.png\0.txt"s}}}},
        {"plugin:path|resolve", {{"paths", {"secret.png\0.txt"s}}}},
        {"plugin:path|resolve_directory", {{"directory", "Home"}, {"path", "a\0b"s}}},
        {"plugin:tray|set_temp_dir_path", {{"rid", tray}, {"path", "/tmp\0/x"s}}},
        {"plugin:dialog|open", {{"options", {{"defaultPath", cut}}}}},
        {"plugin:dialog|save", {{"options", {{"defaultPath", cut}}}}},
        {"plugin:shell|open", {{"path", "https://example.com/\0x"s}}},
    };
    // Each case must fail, not just some; the command name is streamed into the failure message so
    // a broken case is named.
    for (const auto& c : cases)
        EXPECT_NE(api.error(c.command, c.args).find("cannot hold a NUL byte"), std::string::npos)
            << c.command;
    // Nothing was opened on the way.
    EXPECT_TRUE(api.harness.processes().empty());
    // dialog|open and dialog|save would record a file dialog here if the NUL check came after the
    // dialog was shown.
    EXPECT_TRUE(api.harness.file_dialogs().empty());
}

} // namespace
} // namespace skiff
