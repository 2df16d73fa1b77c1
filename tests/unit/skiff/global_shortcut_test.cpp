/*
 * Tests the global-shortcut plug-in. Shortcut::parse reads text into modifier flags and exactly
 * one key code, and the Code and Modifier values are pinned to fixed numbers. The plug-in is made
 * with a Builder, which parses its texts up front and takes a handler, and then added through
 * register_plugin_at_run_time. If any grab is refused, registration fails and leaves no grab and
 * no plug-in behind. Presses and releases fed through the harness reach the handler only for
 * grabbed shortcuts, and the exit path releases every grab.
 */
#include "skiff/plugins/global_shortcut.hpp"
#include "test_app.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

using namespace global_shortcut;

TEST(ShortcutText, ParsesModifiersAndOneKey) {
    struct Case {
        std::string_view text;
        Modifiers mods;
        Code key;
    };
    // Names ignore case, spaces around + are allowed, CommandOrControl means control, and a W3C
    // name such as KeyZ works like a bare letter.
    const Case cases[] = {
        {"escape", 0, Code::Escape},
        {"f11", 0, Code::F11},
        {"alt+a", Modifier::alt, Code::KeyA},
        {"Alt+Shift+A", Modifier::alt | Modifier::shift, Code::KeyA},
        {"ctrl + 5", Modifier::control, Code::Digit5},
        {"CommandOrControl+Escape", Modifier::control, Code::Escape},
        {"super+KeyZ", Modifier::super, Code::KeyZ},
        {"shift+/", Modifier::shift, Code::Slash},
        {"Enter", 0, Code::Enter},
    };
    for (const auto& [text, mods, key] : cases) {
        auto parsed = Shortcut::parse(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error().text();
        EXPECT_EQ(parsed->mods, mods) << text;
        EXPECT_EQ(parsed->key, key) << text;
    }
    // Refused: empty text, a modifier with no key, two keys, unknown names, a doubled plus, and a
    // function key with no code.
    for (auto bad : {"", "alt+", "alt", "a+b", "hyperdrive", "alt++a", "f99"})
        EXPECT_FALSE(Shortcut::parse(bad)) << bad;
}

TEST(ShortcutText, KeysAreNumberedByTheirW3cNames) {
    // Pins the numeric values of the enum and of the alt bit, so a reordering shows up here.
    EXPECT_EQ(static_cast<int>(Code::Backquote), 0);
    EXPECT_EQ(static_cast<int>(Code::KeyA), 19);
    EXPECT_EQ(static_cast<int>(Code::Escape), 114);
    EXPECT_EQ(static_cast<int>(Code::F11), 170);
    EXPECT_EQ(Modifier::alt, 1u);
    EXPECT_EQ(code_name(Code::F11), "F11");
    EXPECT_EQ(code_from_name("KeyA"), Code::KeyA);
}

// One handler call: the shortcut that fired and whether it was pressed or released.
struct Press {
    Shortcut shortcut;
    ShortcutState state;
};

TEST(GlobalShortcutPlugin, RegisteredAtRunTimeItReportsPressesAndReleases) {
    auto harness = testing::start(builder_new());
    std::vector<Press> presses;
    global_shortcut::Builder builder;
    // with_shortcuts fails if any of the texts does not parse.
    ASSERT_TRUE(builder.with_shortcuts({"escape", "f11", "alt+a"}));
    builder.with_handler(
        [&](const AppHandle&, const Shortcut& shortcut, const ShortcutEvent& event) {
            // The event's id must match the Shortcut passed alongside it.
            EXPECT_EQ(event.id, shortcut.id());
            presses.push_back({shortcut, event.state});
        });
    ASSERT_TRUE(harness.app().register_plugin_at_run_time(builder.build()));
    EXPECT_EQ(harness.grabbed_shortcuts().size(), 3u);
    // A plug-in added at run time is appended at the end of the plug-in list.
    EXPECT_EQ(harness.plugin_names().back(), "global-shortcut");

    auto alt_a = *Shortcut::parse("alt+a");
    harness.press_shortcut(alt_a);
    harness.release_shortcut(alt_a);
    // ctrl+a was never grabbed, so the handler sees two calls, not three.
    harness.press_shortcut(*Shortcut::parse("ctrl+a")); // not registered
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].shortcut, alt_a);
    EXPECT_EQ(presses[0].state, ShortcutState::pressed);
    EXPECT_EQ(presses[1].state, ShortcutState::released);
}

TEST(GlobalShortcutPlugin, TheExitPathLetsGoOfEveryGrab) {
    auto harness = testing::start(builder_new());
    global_shortcut::Builder builder;
    ASSERT_TRUE(builder.with_shortcuts({"escape", "f11"}));
    ASSERT_TRUE(harness.app().register_plugin_at_run_time(builder.build()));
    ASSERT_EQ(harness.grabbed_shortcuts().size(), 2u);
    // The grabs are released on the exit path, so the loop is ended before the check.
    harness.app().ask_event_loop_to_exit(0);
    EXPECT_EQ(harness.exit_code(), 0);
    EXPECT_TRUE(harness.grabbed_shortcuts().empty());
}

TEST(GlobalShortcutPlugin, ACombinationHeldElsewhereFailsTheRegistration) {
    auto harness = testing::start(builder_new());
    // The harness refuses f11, as if another program held it.
    harness.refuse_shortcut(*Shortcut::parse("f11"));
    global_shortcut::Builder builder;
    ASSERT_TRUE(builder.with_shortcuts({"escape", "f11", "alt+a"}));
    auto registered = harness.app().register_plugin_at_run_time(builder.build());
    // One refused grab fails the whole registration, even though escape is listed before it.
    ASSERT_FALSE(registered);
    EXPECT_NE(registered.error().text().find("held by another program"), std::string::npos);
    // Neither a grab nor the plug-in remains after the failure.
    EXPECT_TRUE(harness.grabbed_shortcuts().empty());
    for (const auto& name : harness.plugin_names())
        EXPECT_NE(name, "global-shortcut");
}

TEST(GlobalShortcutPlugin, AnUnknownTextFailsTheBuilder) {
    global_shortcut::Builder builder;
    // The builder fails on the text itself, before any application is involved, and its error
    // names the bad part.
    auto taken = builder.with_shortcuts({"escape", "nonsense+key"});
    ASSERT_FALSE(taken);
    EXPECT_NE(taken.error().text().find("nonsense"), std::string::npos);
}

} // namespace
} // namespace skiff
