/*
 * Tests menus and tray icons on the headless harness. Menu items keep the order they are given,
 * and a check item's state changes before its event is delivered. Each icon's events reach only
 * that icon's handler, and failed creations come back as errors. Seen collects what the handlers
 * receive, and click builds a click event for a given icon id.
 */
#include "skiff/menu.hpp"
#include "skiff/tray.hpp"
#include "test_app.hpp"

#include <gtest/gtest.h>

namespace skiff {
namespace {

struct Seen {
    std::vector<std::pair<std::string, bool>> menu; // id, check mark when delivered
    std::vector<TrayIconEvent> icon;
};

TrayIconEvent click(std::string id, MouseButton button, MouseButtonState state) {
    // Only the id and the click matter to these tests; the two empty braces leave the other fields
    // at their defaults.
    return {std::move(id), {}, {}, tray_event::Click{button, state}};
}

TEST(Tray, ItemsKeepTheirOrderAndACheckItemFlipsBeforeItsEvent) {
    auto harness = testing::start(builder_new());
    auto app = harness.app();
    Seen seen;
    auto first = *create_menu_item(app, "first", "First", true, std::nullopt);
    auto check = *create_check_menu_item(app, "check", "Check", true, false, std::nullopt);
    const MenuItem items[] = {check, first};
    // check is listed first, so items() puts it at index 0.
    auto menu = *create_menu(app, items);
    ASSERT_EQ(menu.items().size(), 2u);
    EXPECT_EQ(menu.items()[0].id(), "check");

    TrayIconBuilder builder("tray");
    builder.menu(menu).on_menu_event([&](const AppHandle&, const MenuEvent& event) {
        // The check mark is read inside the handler, so each entry shows the state at delivery.
        seen.menu.emplace_back(event.id, check.is_checked());
    });
    ASSERT_TRUE(builder.build(app));
    harness.choose_menu_item("check");
    harness.choose_menu_item("first");
    harness.choose_menu_item("check");
    // Choosing check turns it on before its event, choosing first leaves it alone, and choosing
    // check again turns it off.
    EXPECT_EQ(seen.menu, (std::vector<std::pair<std::string, bool>>{
                             {"check", true}, {"first", true}, {"check", false}}));
}

TEST(Tray, IconEventsReachOnlyTheHandlerOfThatIcon) {
    auto harness = testing::start(builder_new());
    Seen seen;
    TrayIconBuilder builder("tray");
    builder.on_tray_icon_event([&](const TrayIcon& icon, const TrayIconEvent& event) {
        EXPECT_EQ(icon.id(), "tray");
        seen.icon.push_back(event);
    });
    ASSERT_TRUE(builder.build(harness.app()));
    harness.tray_event(click("tray", MouseButton::left, MouseButtonState::up));
    // An event for the id other must not reach the handler of tray.
    harness.tray_event(click("other", MouseButton::left, MouseButtonState::up));
    ASSERT_EQ(seen.icon.size(), 1u);
}

TEST(Tray, AnImageOfTheWrongSizeLeavesTheIconWithoutOne) {
    auto harness = testing::start(builder_new());
    // Four bytes per pixel for a 32x32 image.
    const std::vector<std::uint8_t> pixels(32 * 32 * 4, 0xff);
    TrayIconBuilder good("good");
    good.icon(Image{pixels, 32, 32});
    ASSERT_TRUE(good.build(harness.app()));
    TrayIconBuilder bad("bad");
    // Declared 32x31, so the byte count no longer matches; the build still succeeds, but the
    // harness records the image as not accepted.
    bad.icon(Image{pixels, 32, 31});
    ASSERT_TRUE(bad.build(harness.app()));
    ASSERT_EQ(harness.trays().size(), 2u);
    EXPECT_TRUE(harness.trays()[0].image_accepted);
    EXPECT_FALSE(harness.trays()[1].image_accepted);
}

TEST(Tray, CreationFailuresAreErrors) {
    auto harness = testing::start(builder_new());
    // The harness makes the item broken fail to create, then makes tray builds fail.
    harness.fail_menu_item("broken");
    EXPECT_FALSE(create_menu_item(harness.app(), "broken", "Broken", true, std::nullopt));
    harness.fail_tray_build(true);
    EXPECT_FALSE(TrayIconBuilder("tray").build(harness.app()));
}

} // namespace
} // namespace skiff
