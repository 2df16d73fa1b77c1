/*
 * Tests how a page registers, queries and releases global shortcuts through the global-shortcut
 * plug-in's commands, alongside the program's own F11 shortcut. Each test builds a ShortcutPage,
 * which adds the plug-in at run time with F11 bound to a handler that records event ids. Commands
 * then come from the "main" window, or from "other" where a window name is passed. The harness
 * reports which shortcuts are grabbed and can press, release or refuse a key combination. Each
 * check compares the page's callbacks, the program's recorded presses and the grabbed list.
 */
#include "core/app_state.hpp"
#include "page_api.hpp"

#include <fmt/core.h>

namespace skiff {
namespace {

using global_shortcut::Shortcut;
using testing::PageApi;

// Parses text into a Shortcut through expect_ok, so expected ids and grabbed lists can be compared
// with what the commands produced from the same text.
Shortcut shortcut(std::string_view text) {
    return expect_ok(Shortcut::parse(text));
}

// The client adds the plug-in with its own shortcuts on its first game page; pages share it.
struct ShortcutPage : PageApi {
    // Adds the plug-in at run time with one program shortcut, F11, whose handler logs each event
    // id. The EXPECT_TRUE checks fail the test if the builder rejects the shortcut or the app
    // refuses the plug-in.
    ShortcutPage() {
        global_shortcut::Builder builder;
        EXPECT_TRUE(builder.with_shortcuts({"F11"}));
        builder.with_handler(
            [this](const AppHandle&, const Shortcut&, const global_shortcut::ShortcutEvent& event) {
                program_presses.push_back(event.id);
            });
        EXPECT_TRUE(harness.app().register_plugin_at_run_time(builder.build()));
    }

    // Ids of every event that reaches the program's handler, presses and releases alike, in
    // arrival order.
    std::vector<std::uint32_t> program_presses;
};

TEST(PageShortcuts, PressesAndReleasesReachThePageThatRegistered) {
    ShortcutPage page;
    // Two page shortcuts under callback handler 21 and document "doc"; with the program's F11, the
    // harness then grabs three.
    page.ok("plugin:global-shortcut|register",
            {{"shortcuts", {"Ctrl+Shift+K", "alt+1"}}, {"handler", 21}, {"document", "doc"}});
    // The query ignores letter case and modifier order: "shift+ctrl+k" finds the registered
    // "Ctrl+Shift+K".
    EXPECT_EQ(page.ok("plugin:global-shortcut|is_registered", {{"shortcut", "shift+ctrl+k"}}),
              true);
    EXPECT_EQ(page.harness.grabbed_shortcuts().size(), 3u);

    page.harness.press_shortcut(shortcut("Ctrl+Shift+K"));
    page.harness.release_shortcut(shortcut("Ctrl+Shift+K"));
    page.harness.press_shortcut(shortcut("F11"));
    // Only the press and the release of Ctrl+Shift+K reach the page, so there are two calls; the
    // F11 press goes only to the program.
    auto calls = page.callbacks();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].id, 21u);
    EXPECT_EQ(calls[0].document, "doc");
    // The payload carries the shortcut text, its numeric id and the state: "Pressed" in the first
    // call and "Released" in the second.
    EXPECT_EQ(calls[0].payload, (Json{{"shortcut", "Ctrl+Shift+K"},
                                      {"id", shortcut("Ctrl+Shift+K").id()},
                                      {"state", "Pressed"}}));
    EXPECT_EQ(calls[1].payload["state"], "Released");
    // Every shortcut of the plug-in reaches the program's handler; its own reaches no page.
    const auto ctrl_shift_k = shortcut("Ctrl+Shift+K").id();
    // Expected: Ctrl+Shift+K twice (press, then release), then F11 once.
    EXPECT_EQ(page.program_presses,
              (std::vector<std::uint32_t>{ctrl_shift_k, ctrl_shift_k, shortcut("F11").id()}));
}

TEST(PageShortcuts, APageMayTakeOnlyCommandCombinationsAndFunctionKeys) {
    struct Case {
        std::string_view text;
        bool allowed;
    };
    // The allowed cases carry Ctrl, Alt or Super, or are F1 to F24 with or without modifiers. The
    // refused cases are bare or Shift-only keys, F25, AltGr, and clipboard, undo, select-all,
    // window-switching and session combinations, even when they carry Ctrl or Alt.
    const Case cases[] = {
        {"Ctrl+J", true},        {"Alt+1", true},
        {"Super+G", true},       {"Ctrl+Shift+F9", true},
        {"F12", true},           {"Shift+F24", true},
        {"Ctrl+F11", true},      {"a", false},
        {"Enter", false},        {"Shift+A", false},
        {"Escape", false},       {"F25", false},
        {"AltGr+E", false},      {"Ctrl+C", false},
        {"Ctrl+X", false},       {"Ctrl+V", false},
        {"Ctrl+A", false},       {"Ctrl+Z", false},
        {"Ctrl+Shift+C", false}, {"Ctrl+Shift+V", false},
        {"Alt+Tab", false},      {"Alt+Shift+Tab", false},
        {"Alt+F4", false},       {"Ctrl+Alt+Delete", false},
        {"Ctrl+Alt+F2", false},
    };
    for (const auto& [text, allowed] : cases) {
        SCOPED_TRACE(text);
        // A fresh page per case, so one case's registration cannot change the next case's grabbed
        // count.
        ShortcutPage page;
        const Json request{{"shortcuts", {text}}, {"handler", 1}};
        if (allowed) {
            page.ok("plugin:global-shortcut|register", request);
            // Two grabs: the program's F11 and the one allowed shortcut.
            EXPECT_EQ(page.harness.grabbed_shortcuts().size(), 2u);
        } else {
            // rfind with position 0 matches only at the start, so this checks that the error
            // begins with the refusal prefix; the reason after it is not checked.
            EXPECT_EQ(page.error("plugin:global-shortcut|register", request)
                          .rfind(fmt::format("shortcut `{}` is refused: ", text), 0),
                      0u);
            // A refused registration leaves only the program's F11 grabbed.
            EXPECT_EQ(page.harness.grabbed_shortcuts(), (std::vector<Shortcut>{shortcut("F11")}));
        }
    }
}

TEST(PageShortcuts, ARefusedShortcutFailsTheWholeRegistration) {
    ShortcutPage page;
    // "q" follows the allowed "Ctrl+J", and its refusal undoes the whole request: Ctrl+J is not
    // registered and only F11 stays grabbed.
    EXPECT_NE(page.error("plugin:global-shortcut|register",
                         {{"shortcuts", {"Ctrl+J", "q"}}, {"handler", 1}})
                  .find("shortcut `q` is refused"),
              std::string::npos);
    EXPECT_EQ(page.ok("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+J"}}), false);
    EXPECT_EQ(page.harness.grabbed_shortcuts().size(), 1u);
}

TEST(PageShortcuts, RegistrationIsAllOrNothingAndNeverTakesAProgramShortcut) {
    ShortcutPage page;
    // A clash with the program's F11, even written in lower case, fails the whole request and
    // leaves Ctrl+J free.
    EXPECT_EQ(page.error("plugin:global-shortcut|register",
                         {{"shortcuts", {"Ctrl+J", "f11"}}, {"handler", 1}}),
              "shortcut `f11` is already registered");
    EXPECT_EQ(page.ok("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+J"}}), false);

    // The harness now acts as if another program holds Ctrl+L, so that grab fails at the system
    // level; again nothing from the request is kept.
    page.harness.refuse_shortcut(shortcut("Ctrl+L"));
    EXPECT_NE(page.error("plugin:global-shortcut|register",
                         {{"shortcuts", {"Ctrl+J", "Ctrl+L"}}, {"handler", 1}})
                  .find("held by another program"),
              std::string::npos);
    EXPECT_EQ(page.harness.grabbed_shortcuts().size(), 1u);

    // A single string in "shortcuts" is accepted as well as an array.
    page.ok("plugin:global-shortcut|register", {{"shortcuts", "Ctrl+J"}, {"handler", 1}});
    // The "other" window cannot take a shortcut that "main" holds, and the clash check ignores
    // case.
    EXPECT_EQ(page.error("plugin:global-shortcut|register",
                         {{"shortcuts", {"ctrl+j"}}, {"handler", 2}}, "other"),
              "shortcut `ctrl+j` is already registered");
    // Text that does not parse as a shortcut is rejected with the parser's error.
    EXPECT_NE(page.error("plugin:global-shortcut|register",
                         {{"shortcuts", {"Ctrl+Banana"}}, {"handler", 2}})
                  .find("unknown key"),
              std::string::npos);
}

TEST(PageShortcuts, APageReleasesOnlyItsOwnShortcuts) {
    ShortcutPage page;
    page.ok("plugin:global-shortcut|register", {{"shortcuts", {"Ctrl+J"}}, {"handler", 1}});
    // F11 belongs to the program, not to a page, so a page cannot release it.
    EXPECT_EQ(page.error("plugin:global-shortcut|unregister", {{"shortcuts", {"F11"}}}),
              "shortcut `F11` is not registered by this page");
    // Shortcuts are owned per window: "other" cannot release the one "main" registered.
    EXPECT_EQ(page.error("plugin:global-shortcut|unregister", {{"shortcuts", {"Ctrl+J"}}}, "other"),
              "shortcut `Ctrl+J` is not registered by this page");
    // Release also matches case-insensitively; afterwards only the program's F11 is grabbed and
    // still registered.
    page.ok("plugin:global-shortcut|unregister", {{"shortcuts", {"ctrl+j"}}});
    EXPECT_EQ(page.ok("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+J"}}), false);
    EXPECT_EQ(page.ok("plugin:global-shortcut|is_registered", {{"shortcut", "F11"}}), true);
    EXPECT_EQ(page.harness.grabbed_shortcuts(), (std::vector<Shortcut>{shortcut("F11")}));
}

TEST(PageShortcuts, ANewPageReleasesTheShortcutsOfTheOldOne) {
    ShortcutPage page;
    page.ok("plugin:global-shortcut|register", {{"shortcuts", {"Ctrl+J"}}, {"handler", 1}});
    page.ok("plugin:global-shortcut|register", {{"shortcuts", {"Ctrl+O"}}, {"handler", 1}},
            "other");
    // Loading a new page in "main" drops only main's shortcuts; the one registered by "other"
    // stays.
    page.harness.load_page("main", "skiff://localhost/next.html");
    EXPECT_EQ(page.ok("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+J"}}), false);
    EXPECT_EQ(page.ok("plugin:global-shortcut|is_registered", {{"shortcut", "Ctrl+O"}}), true);
    // The new page may take the shortcut again.
    page.ok("plugin:global-shortcut|register", {{"shortcuts", {"Ctrl+J"}}, {"handler", 1}});
}

} // namespace
} // namespace skiff
