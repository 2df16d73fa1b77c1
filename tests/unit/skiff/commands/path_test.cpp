/*
 * Checks the pure path helpers (normalize, join, resolve, dirname, basename, extname) and the
 * base-directory lookup, then checks the same operations through the page bridge. The lookup takes
 * an `Environment` callable instead of reading the process environment, so each case supplies its
 * own variables. User folders come from a `user-dirs.dirs` file written to a temporary folder. The
 * last test sets and then unsets a real environment variable, because the app behind `PageApi`
 * reads the process environment.
 */
#include "core/commands/base_directories.hpp"
#include "core/commands/path_ops.hpp"
#include "page_api.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace skiff {
namespace {

namespace paths = detail::commands::paths;
using testing::PageApi;

TEST(PathOps, Normalize) {
    // Empty input and "./" become "."; repeated slashes collapse and a trailing slash stays. ".."
    // above the root is dropped, but in a relative path it is kept: "../a/../../b" gives
    // "../../b".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "."},
        {".", "."},
        {"./", "."},
        {"/", "/"},
        {"//a//b/", "/a/b/"},
        {"/a/./b/../c", "/a/c"},
        {"/../a", "/a"},
        {"a/../..", ".."},
        {"../a/../../b", "../../b"},
        {"a/b/../../..", ".."},
        {"a/..", "."},
        {"/a/b/..", "/a"},
    };
    for (auto [input, expected] : cases)
        EXPECT_EQ(paths::normalize(input), expected) << input;
}

TEST(PathOps, JoinAndResolve) {
    using List = std::vector<std::string>;
    // No segments give "."; empty segments are skipped, and a "/b/" that is not first does not
    // restart the path. The pieces are joined and then normalized, so a, /b/, ../c gives "a/c".
    EXPECT_EQ(paths::join(List{}), ".");
    EXPECT_EQ(paths::join(List{"a", "", "/b/", "../c"}), "a/c");
    EXPECT_EQ(paths::join(List{"/x", "y/"}), "/x/y/");
    // No segments give the base. A later absolute segment restarts the path, so "/etc", "x",
    // "/usr", "lib/.." gives "/usr". Unlike join, the trailing slash is dropped ("/work/a/b"), and
    // ".." past the root stops at "/".
    EXPECT_EQ(paths::resolve(List{}, "/work"), "/work");
    EXPECT_EQ(paths::resolve(List{"a", "b/"}, "/work"), "/work/a/b");
    EXPECT_EQ(paths::resolve(List{"/etc", "x", "/usr", "lib/.."}, "/work"), "/usr");
    EXPECT_EQ(paths::resolve(List{"../../../.."}, "/work"), "/");
}

TEST(PathOps, Components) {
    struct Case {
        std::string_view path, dirname, basename, extname;
    };
    // Trailing slashes are ignored by all three. A leading dot does not start an extension
    // (".profile" has none), while a final dot is itself the extension: "name." gives ".".
    const Case cases[] = {
        {"", ".", "", ""},
        {"/", "/", "", ""},
        {"a", ".", "a", ""},
        {"/a", "/", "a", ""},
        {"/a/b.txt", "/a", "b.txt", ".txt"},
        {"/a//b.tar.gz//", "/a", "b.tar.gz", ".gz"},
        {"dir/.profile", "dir", ".profile", ""},
        {"x/..", "x", "..", ""},
        {"name.", ".", "name.", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths::dirname(c.path), c.dirname) << c.path;
        EXPECT_EQ(paths::basename(c.path), c.basename) << c.path;
        EXPECT_EQ(paths::extname(c.path), c.extname) << c.path;
    }
    // The suffix is removed only when it matches and something is left before it: ".txt" with ext
    // ".txt" stays whole.
    EXPECT_EQ(paths::basename("/a/b.txt", ".txt"), "b");
    EXPECT_EQ(paths::basename("/a/.txt", ".txt"), ".txt");
    EXPECT_EQ(paths::basename("/a/b.txt", ".md"), "b.txt");
}

// The map is moved into the lambda, so the returned callable owns its values; a name that is
// absent gives nullopt, not an empty string.
detail::commands::Environment environment(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto found = values.find(std::string(name));
        if (found == values.end())
            return std::nullopt;
        return found->second;
    };
}

TEST(BaseDirectories, FollowTheXdgConventions) {
    // `bare` has only HOME, so every XDG folder falls back to a default under HOME. `set`
    // overrides them, except XDG_CACHE_HOME, which is relative and therefore ignored.
    auto bare = environment({{"HOME", "/home/u"}});
    auto set = environment({{"HOME", "/home/u"},
                            {"XDG_DATA_HOME", "/data"},
                            {"XDG_CONFIG_HOME", "/conf/"},
                            {"XDG_CACHE_HOME", "relative/ignored"},
                            {"TMPDIR", "/scratch"},
                            {"XDG_RUNTIME_DIR", "/run/user/1"}});
    struct Case {
        std::string_view directory;
        const detail::commands::Environment& environment;
        std::string_view expected;
    };
    // App folders append the identifier to the XDG base, and AppLog adds "/logs" under the data
    // base. A trailing slash on the variable is dropped ("/conf/" gives "/conf"), and Temp uses
    // TMPDIR when it is set, else "/tmp".
    const Case cases[] = {
        {"Home", bare, "/home/u"},
        {"AppData", bare, "/home/u/.local/share/vtra.example"},
        {"AppLocalData", set, "/data/vtra.example"},
        {"AppConfig", bare, "/home/u/.config/vtra.example"},
        {"AppConfig", set, "/conf/vtra.example"},
        {"AppCache", set, "/home/u/.cache/vtra.example"},
        {"AppLog", set, "/data/vtra.example/logs"},
        {"Config", set, "/conf"},
        {"Temp", bare, "/tmp"},
        {"Temp", set, "/scratch"},
        {"Runtime", set, "/run/user/1"},
        {"Desktop", bare, "/home/u/Desktop"},
        {"Font", bare, "/home/u/.local/share/fonts"},
    };
    for (const auto& c : cases) {
        auto found = detail::commands::base_directory(c.directory, "vtra.example", c.environment);
        ASSERT_TRUE(found) << c.directory << ": " << found.error().text();
        EXPECT_EQ(*found, c.expected) << c.directory;
    }
    // Each of these fails: Runtime without XDG_RUNTIME_DIR, Download with no user-dirs file to
    // read, any folder without HOME, and an identifier containing "..".
    EXPECT_FALSE(detail::commands::base_directory("Runtime", "x", bare));
    EXPECT_FALSE(detail::commands::base_directory("Download", "x", bare));
    EXPECT_FALSE(detail::commands::base_directory("Home", "x", environment({})));
    EXPECT_FALSE(detail::commands::base_directory("AppData", "../escape", bare));
    EXPECT_EQ(detail::commands::base_directory("Nowhere", "x", bare).error().text(),
              "unknown directory `Nowhere`");
}

TEST(BaseDirectories, UserFoldersComeFromUserDirsDirs) {
    // This folder is passed as XDG_CONFIG_HOME, so the lookup reads the `user-dirs.dirs` file
    // written into it.
    auto config = std::filesystem::path(::testing::TempDir()) / "skiff-user-dirs";
    std::filesystem::create_directories(config);
    std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"
                                                "XDG_PICTURES_DIR=\"/media/pictures/\"\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n";
    auto env = environment({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", config.string()}});
    // `$HOME` in a value is replaced with HOME, and a trailing slash is dropped. A folder with no
    // line in the file is an error, not a fallback.
    EXPECT_EQ(*detail::commands::base_directory("Download", "x", env), "/home/u/下载");
    EXPECT_EQ(*detail::commands::base_directory("Picture", "x", env), "/media/pictures");
    EXPECT_EQ(*detail::commands::base_directory("Desktop", "x", env), "/home/u/桌面");
    EXPECT_EQ(detail::commands::base_directory("Video", "x", env).error().text(),
              "the Video folder is not set on this system");
}

TEST(PathCommands, AnswerThroughTheBridge) {
    PageApi api;
    // "a", "b", "../c.txt" join to "a/c.txt", because the ".." removes "b".
    EXPECT_EQ(api.ok("plugin:path|join", {{"paths", {"a", "b", "../c.txt"}}}), "a/c.txt");
    EXPECT_EQ(api.ok("plugin:path|normalize", {{"path", "/x/./y/"}}), "/x/y/");
    EXPECT_EQ(api.ok("plugin:path|dirname", {{"path", "/x/y"}}), "/x");
    EXPECT_EQ(api.ok("plugin:path|basename", {{"path", "/x/y.png"}, {"ext", ".png"}}), "y");
    EXPECT_EQ(api.ok("plugin:path|extname", {{"path", "y.png"}}), ".png");
    EXPECT_EQ(api.ok("plugin:path|is_absolute", {{"path", "y.png"}}), false);
    EXPECT_EQ(api.ok("plugin:path|resolve", {{"paths", {"/a", "b"}}}), "/a/b");
    // A non-string element is refused, with an error that says "array of strings".
    EXPECT_NE(api.error("plugin:path|join", {{"paths", {"a", 1}}}).find("array of strings"),
              std::string::npos);
}

TEST(PathCommands, ResolveDirectoryStaysInsideTheFolder) {
    PageApi api;
    ::setenv("XDG_CACHE_HOME", "/var/cache/u", 1);
    // The cache base comes from XDG_CACHE_HOME, which is set after the PageApi was built, so it is
    // read when the command runs. "test.skiff.example" is the identifier of the test context.
    EXPECT_EQ(api.ok("plugin:path|resolve_directory", {{"directory", "AppCache"}}),
              "/var/cache/u/test.skiff.example");
    // The subpath is normalized before it is appended: "img/./a/../b.png" gives "img/b.png".
    EXPECT_EQ(api.ok("plugin:path|resolve_directory",
                     {{"directory", "AppCache"}, {"path", "img/./a/../b.png"}}),
              "/var/cache/u/test.skiff.example/img/b.png");
    // Each of these would leave the folder: a leading "..", a ".." that climbs past the start, an
    // absolute path, or ".." on its own. Each is refused with "stays inside the folder".
    for (auto outside : {"../x", "a/../../x", "/etc/passwd", ".."})
        EXPECT_NE(api.error("plugin:path|resolve_directory",
                            {{"directory", "AppCache"}, {"path", outside}})
                      .find("stays inside the folder"),
                  std::string::npos)
            << outside;
    ::unsetenv("XDG_CACHE_HOME");
}

} // namespace
} // namespace skiff
