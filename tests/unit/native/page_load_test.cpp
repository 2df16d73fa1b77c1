/*
 * Tests the page-load hook: the query helpers is_game_page, server_name and game_window_title, the
 * context-menu script, and what loading pages does to the main window in the headless harness.
 * Non-game pages get the blocker script on each load phase and keep the fixed login window. The
 * first game page maximises, makes the window resizable, sets the title and grabs three shortcuts,
 * while later game pages only maximise again. Tests read the recorded operations, scripts and the
 * global client_page_initialised flag.
 */
#include "build_settings.hpp"
#include "page_load.hpp"
#include "vantorra_test_app.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace vantorra {
namespace {

using namespace std::chrono_literals;
using skiff::headless::Harness;

// Base of every page URL the tests load, built from the configured site host.
const std::string site = "https://" + std::string(settings::site_host);

// Fixed tail of every game window title; compared byte for byte.
constexpr std::string_view title_hints =
    " - Morvik游戏   |   小提示：1.F11键进入全屏/Esc键取消全屏. 2.Alt + A 为老板键. "
    "3.按Ctrl+R键刷新游戏.";

TEST(IsGamePage, LooksForTheMarkerInTheRawQuery) {
    struct Case {
        std::string_view query;
        bool game_page;
    };
    // is_game_page searches the undecoded query for is_client=1 as a substring, so text before or
    // after it still matches, while an encoded equals sign or a different case does not.
    for (const auto& [query, game_page] : {
             Case{"a=1&is_client=1&domain=s7", true},
             Case{"is_client=1", true},
             Case{"is_client=10", true},
             Case{"this_client=1", true},
             Case{"x=is_client=1", true},
             Case{"is_client%3D1", false},
             Case{"is_client=0", false},
             Case{"IS_CLIENT=1", false},
             Case{"is_client", false},
             Case{"", false},
         })
        EXPECT_EQ(is_game_page(query), game_page) << query;
}

TEST(ServerName, FirstDomainValueDecodedWithoutLowerCaseS) {
    struct Case {
        std::string_view query;
        std::optional<std::string> server;
    };
    // server_name takes the first domain value, turns + into a space and decodes percent escapes,
    // then drops every lower-case s: s7 gives 7, sss gives empty, Ss1 keeps the upper S. A bare
    // domain key gives an empty name; no domain key gives no value.
    for (const auto& [query, server] : {
             Case{"a=1&is_client=1&domain=s7", "7"},
             Case{"domain=sss", ""},
             Case{"domain=Ss1", "S1"},
             Case{"domain=a+b", "a b"},
             Case{"domain=%73%37", "7"},
             Case{"domain=%E5%8F%8C", "双"},
             Case{"domain=1&domain=2", "1"},
             Case{"domain", ""},
             Case{"Domain=5", std::nullopt},
             Case{"domain%3D5", std::nullopt},
             Case{"is_client=1", std::nullopt},
             Case{"", std::nullopt},
         })
        EXPECT_EQ(server_name(query), server) << query;
}

TEST(GameWindowTitle, JoinsTheFivePieces) {
    // An empty server name leaves the fixed pieces and the base title in place with nothing
    // between them.
    EXPECT_EQ(game_window_title("7", "Vantorra"), "双线7服 - Vantorra" + std::string(title_hints));
    EXPECT_EQ(game_window_title("", "T"), "双线服 - T" + std::string(title_hints));
}

TEST(ContextMenuBlocker, IsTheSeventySevenByteListener) {
    EXPECT_EQ(context_menu_blocker, "\n  window.addEventListener(\"contextmenu\", (e) => "
                                    "e.preventDefault(), false);\n");
    // The length pins the exact leading and trailing whitespace as well.
    EXPECT_EQ(context_menu_blocker.size(), 77u);
}

class PageLoad : public testing::Test {
  protected:
    PageLoad() : app_(test::start_program()) {}

    const skiff::headless::WindowRecord& window() const { return app_.window("main"); }

    // The window operations that change the window, in the order they were carried out.
    std::vector<std::string> changes() const {
        std::vector<std::string> changes;
        // Only the four operations that change the window are kept; the queries the harness also
        // logs are dropped.
        for (const auto& operation : window().operations)
            if (operation == "set_maximizable" || operation == "maximize" ||
                operation == "set_resizable" || operation == "set_title")
                changes.push_back(operation);
        return changes;
    }

    Harness app_;
};

// These URLs carry is_client=1 only in the path or fragment, or encoded, or have an empty query,
// so none is a game page.
TEST_F(PageLoad, OtherPagesGetTheBlockerOnBothPhasesAndKeepTheLoginWindow) {
    for (const auto& url : {site + "/vtra/client/login.php", site + "/vtra/is_client=1/game.php",
                            site + "/game.php#is_client=1", site + "/game.php?x=is_client%3D1",
                            site + "/game.php?"}) {
        const auto scripts_before = window().scripts.size();
        app_.load_page("main", url);

        // load_page without a phase runs both phases, and each phase injects the blocker once.
        ASSERT_EQ(window().scripts.size(), scripts_before + 2) << url;
        EXPECT_EQ(window().scripts[scripts_before], context_menu_blocker) << url;
        EXPECT_EQ(window().scripts[scripts_before + 1], context_menu_blocker) << url;
    }
    EXPECT_TRUE(changes().empty());
    EXPECT_FALSE(window().maximizable);
    EXPECT_FALSE(window().resizable);
    EXPECT_EQ(window().inner_size, (skiff::PhysicalSize{600, 430}));
    EXPECT_FALSE(client_page_initialised);
}

TEST_F(PageLoad, FirstGamePagePausesTitlesMaximisesAndRegistersShortcuts) {
    const auto scripts_before = window().scripts.size();
    const auto start = std::chrono::steady_clock::now();
    app_.load_page("main", site + "/vtra/game.php?a=1&is_client=1&domain=s7");
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // Loading through both phases takes at least two seconds in all.
    EXPECT_GE(elapsed, 2s) << "one pause for each of the two phases";
    // The first phase sets maximisable, maximises, sets resizable, then the title; the second
    // phase repeats the three window steps but not the title.
    EXPECT_EQ(changes(),
              (std::vector<std::string>{"set_maximizable", "maximize", "set_resizable", "set_title",
                                        "set_maximizable", "maximize", "set_resizable"}));
    EXPECT_TRUE(window().maximizable);
    EXPECT_TRUE(window().maximized);
    EXPECT_TRUE(window().resizable);
    EXPECT_EQ(window().title, "双线7服 - Vantorra" + std::string(title_hints));
    EXPECT_EQ(window().scripts.size(), scripts_before) << "no blocker on a game page";

    // Escape, F11 and Alt+A are grabbed, in that order.
    const std::vector<skiff::global_shortcut::Shortcut> expected{
        test::shortcut("escape"), test::shortcut("f11"), test::shortcut("alt+a")};
    EXPECT_EQ(app_.grabbed_shortcuts(), expected);
    EXPECT_TRUE(client_page_initialised);
}

TEST_F(PageLoad, OnlyTheFirstGamePageSetsTheTitleAndLaterOnesMaximiseAgain) {
    // Without a domain key the title stays the default, yet the page still counts as the first
    // game page and grabs the shortcuts.
    app_.load_page("main", site + "/game.php?is_client=1", skiff::PageLoadPhase::finished);
    EXPECT_EQ(window().title, "Vantorra");
    EXPECT_EQ(app_.grabbed_shortcuts().size(), 3u) << "registered without a domain too";

    // Unmaximising by hand shows that the later game page maximises again, while its domain leaves
    // the title alone and no shortcut is grabbed twice.
    ASSERT_TRUE(test::main_window(app_).unmaximize());
    app_.load_page("main", site + "/game.php?is_client=1&domain=s9", skiff::PageLoadPhase::started);
    EXPECT_EQ(window().title, "Vantorra");
    EXPECT_TRUE(window().maximized);
    EXPECT_EQ(app_.grabbed_shortcuts().size(), 3u);
}

// When one shortcut cannot be grabbed, the first game page writes one line to stderr and grabs
// none, but still sets the title and the flag; a later game page neither retries nor writes.
TEST(PageLoadShortcutFailure, WritesOneLineAndNeverRetries) {
    auto app = test::start_program();
    app.refuse_shortcut(test::shortcut("alt+a"));

    testing::internal::CaptureStderr();
    app.load_page("main", site + "/game.php?is_client=1&domain=s3", skiff::PageLoadPhase::started);
    const std::string first = testing::internal::GetCapturedStderr();
    testing::internal::CaptureStderr();
    app.load_page("main", site + "/game.php?is_client=1", skiff::PageLoadPhase::started);
    const std::string second = testing::internal::GetCapturedStderr();

    ASSERT_FALSE(first.empty());
    // The only newline is the last character, so the message is a single line.
    EXPECT_EQ(first.find('\n'), first.size() - 1) << first;
    EXPECT_TRUE(second.empty()) << second;
    EXPECT_EQ(app.window("main").title, "双线3服 - Vantorra" + std::string(title_hints));
    EXPECT_TRUE(app.grabbed_shortcuts().empty());
    EXPECT_TRUE(client_page_initialised);
}

// A failing run_script on a non-game page, maximize on a game page, or set_title on a game page
// with a domain each ends the process with a panic.
TEST(PageLoadDeathTest, FailedWindowOperationOrScriptIsAPanic) {
    struct Case {
        const char* operation;
        const char* query;
    };
    for (const auto& [operation, query] : {Case{"run_script", ""}, Case{"maximize", "?is_client=1"},
                                           Case{"set_title", "?is_client=1&domain=s1"}}) {
        EXPECT_DEATH(
            {
                auto app = test::start_program();
                app.fail_operation("main", operation);
                app.load_page("main", site + "/page" + query, skiff::PageLoadPhase::started);
            },
            "panicked at")
            << operation;
    }
}

} // namespace
} // namespace vantorra
