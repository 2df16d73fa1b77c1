/*
 * Checks the program's setup step and its tray on the headless harness. setup_app must centre
 * window "main", show it and build one tray; it must still succeed when the monitor query or the
 * tray build fails, and it must report a menu item that cannot be created. The TrayOfProgram
 * fixture starts the whole program and inspects the first recorded tray: its seven menu items, its
 * icon pixels and its handler pointers. Death tests pin the panic texts for a missing window
 * "main", a missing default icon and a configuration without windows. SiteBaseUrl tables how a
 * start page becomes the site's base address.
 */
#include "build_settings.hpp"
#include "default_icon.hpp"
#include "setup.hpp"
#include "tray.hpp"
#include "vantorra_test_app.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantorra {
namespace {

using skiff::headless::Harness;

// Returns the index of the first entry equal to name, or operations.size() when there is none, so
// comparing two results orders two operations.
std::ptrdiff_t position_of(const std::vector<std::string>& operations, std::string_view name) {
    return std::find(operations.begin(), operations.end(), name) - operations.begin();
}

TEST(SetupApp, CentresThenShowsWindowMainAndBuildsTheTray) {
    const auto app = test::start_program();
    const auto& window = app.window("main");

    EXPECT_TRUE(window.visible);
    const auto& operations = window.operations;
    // Fails outright when the window was never moved, before the ordering is compared.
    ASSERT_LT(position_of(operations, "set_outer_position"), std::ssize(operations));
    EXPECT_LT(position_of(operations, "set_outer_position"), position_of(operations, "show"));
    EXPECT_EQ(app.trays().size(), 1u);
}

TEST(SetupApp, CentresByHalvingMonitorAndOuterSizeSeparately) {
    struct Case {
        skiff::PhysicalPosition monitor;
        skiff::PhysicalPosition expected;
    };
    // With a 1920 by 1080 monitor and the 617 by 469 outer size below, halving each separately
    // gives x = 960 - 308 = 652 and y = 540 - 234 = 306; halving the difference would give 651 and
    // 305. The second case moves only the monitor origin, so x becomes -1920 + 652 = -1268.
    for (const auto& [monitor, expected] :
         {Case{{0, 0}, {652, 306}}, Case{{-1920, 0}, {-1268, 306}}}) {
        // Without hooks, setup_app runs only when it is called below, after the monitor and frame
        // are set.
        auto app = test::start_without_hooks(app_configuration().app.windows.front());
        app.set_monitor(skiff::Monitor{"monitor", monitor, {1920, 1080}, 1.0});
        // 600 by 430 inside a frame of 17 by 39: an outer size of 617 by 469.
        app.set_frame_extents(17, 39);

        ASSERT_TRUE(setup_app(app.app()));
        EXPECT_EQ(app.window("main").outer_position, expected) << monitor.x;
        EXPECT_TRUE(app.window("main").visible);
    }
}

TEST(SetupApp, FailedPlacementStillShowsTheWindow) {
    auto app = test::start_without_hooks(app_configuration().app.windows.front());
    // Without a current monitor there is nothing to centre on, yet setup must still succeed and
    // show the window.
    app.fail_operation("main", "current_monitor");

    ASSERT_TRUE(setup_app(app.app()));
    EXPECT_TRUE(app.window("main").visible);
}

TEST(SetupApp, MenuItemThatCannotBeCreatedIsReturned) {
    auto app = test::start_without_hooks(app_configuration().app.windows.front());
    // Creating the "refresh" item fails, so setup_app returns an error with text and no tray is
    // recorded.
    app.fail_menu_item("refresh");

    const auto result = setup_app(app.app());
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().text().empty());
    EXPECT_TRUE(app.trays().empty());
}

TEST(SetupApp, TrayIconThatCannotBeBuiltIsNotAnError) {
    auto app = test::start_without_hooks(app_configuration().app.windows.front());
    // A failed tray build is swallowed: setup still succeeds and the window is still shown.
    app.fail_tray_build(true);

    EXPECT_TRUE(setup_app(app.app()));
    EXPECT_TRUE(app.window("main").visible);
}

TEST(SetupAppDeathTest, MissingWindowMainIsAPanic) {
    EXPECT_DEATH(
        {
            const auto app = test::start_without_hooks(test::window_labelled("other"));
            static_cast<void>(setup_app(app.app()));
        },
        "window \"main\" not found");
}

// Each test starts the whole program afresh; tray() reads the first recorded tray, and at(0)
// throws if none was built.
class TrayOfProgram : public testing::Test {
  protected:
    TrayOfProgram() : app_(test::start_program()) {}

    const skiff::TrayIconSpec& tray() const { return app_.trays().at(0).spec; }

    Harness app_;
};

TEST_F(TrayOfProgram, MenuShowsTheSevenItemsInDisplayOrder) {
    ASSERT_TRUE(tray().menu);
    std::vector<std::string> ids, labels;
    for (const auto& item : tray().menu->items()) {
        ids.push_back(item.id());
        labels.push_back(item.text());
        EXPECT_TRUE(item.is_enabled()) << item.id();
        // Only "mute" is a check item; every other item is plain.
        EXPECT_EQ(item.kind(),
                  item.id() == "mute" ? skiff::MenuItemKind::check : skiff::MenuItemKind::plain)
            << item.id();
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"official_website", "contact_us", "full_screen",
                                             "mute", "refresh", "help", "quit"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"游戏官网", "客服中心", "全屏模式", "静音模式",
                                                "刷新", "使用帮助", "退出"}));
    // Index 3 is "mute", which starts unchecked.
    EXPECT_FALSE(tray().menu->items()[3].is_checked());
}

TEST_F(TrayOfProgram, IconHasTooltipImageAndHandlers) {
    EXPECT_EQ(tray().id, "tray");
    EXPECT_EQ(tray().tooltip, "Vantorra");
    ASSERT_TRUE(tray().icon);
    const auto icon = default_window_icon();
    EXPECT_EQ(tray().icon->width, 32u);
    EXPECT_EQ(tray().icon->height, 32u);
    EXPECT_TRUE(std::ranges::equal(tray().icon->rgba, icon.rgba));
    // The pixels are equal but live in a different buffer, so the tray holds its own copy of the
    // default icon's pixels.
    EXPECT_NE(tray().icon->rgba.data(), icon.rgba.data());
    EXPECT_TRUE(app_.trays().at(0).image_accepted);
    EXPECT_FALSE(tray().show_menu_on_left_click);

    using MenuHandler = void(const skiff::AppHandle&, const skiff::MenuEvent&);
    using IconHandler = void(const skiff::TrayIcon&, const skiff::TrayIconEvent&);
    // target<MenuHandler*>() is non-null only when the function object holds a plain function
    // pointer of exactly that type, so the handlers are the named free functions and not wrappers.
    ASSERT_TRUE(tray().on_menu_event.target<MenuHandler*>());
    EXPECT_EQ(*tray().on_menu_event.target<MenuHandler*>(), &handle_tray_menu_event);
    ASSERT_TRUE(tray().on_tray_icon_event.target<IconHandler*>());
    EXPECT_EQ(*tray().on_tray_icon_event.target<IconHandler*>(), &handle_tray_icon_event);
}

// Not started through test helpers, so the flags are reset by hand; the default icon is dropped
// from the context before start.
TEST(BuildTrayDeathTest, MissingDefaultWindowIconIsAPanic) {
    EXPECT_DEATH(
        {
            test::reset_process_flags();
            auto context = build_startup_context();
            context.default_window_icon.reset();
            const auto app = skiff::headless::start(skiff::builder_new(), std::move(context));
            static_cast<void>(build_tray(app.app()));
        },
        "no default window icon");
}

// Every "client/login.php" is removed, even twice in one path, which leaves a double slash in the
// second case. Query text and a URL without that path stay as they are.
TEST(SiteBaseUrl, RemovesEveryLoginPathAndNothingElse) {
    struct Case {
        std::string start_page;
        std::string expected;
    };
    const std::string host(settings::site_host);
    const std::vector<Case> cases{
        {"https://" + host + "/vtra/client/login.php", "https://" + host + "/vtra/"},
        {"https://h.example/client/login.php/vtra/client/login.php", "https://h.example//vtra/"},
        {"https://h.example/vtra/client/login.php?a=1&b=client",
         "https://h.example/vtra/?a=1&b=client"},
        {"https://h.example:8443/vtra/index.php", "https://h.example:8443/vtra/index.php"},
    };
    for (const auto& [start_page, expected] : cases) {
        // Copies the configured main window and swaps only its URL.
        auto window = app_configuration().app.windows.front();
        window.url = test::url(start_page);
        const auto app = test::start_without_hooks(std::move(window));
        EXPECT_EQ(site_base_url(app.app()), expected) << start_page;
    }
}

// std::nullopt leaves the configuration with no windows at all.
TEST(SiteBaseUrlDeathTest, NoConfiguredWindowIsAPanic) {
    EXPECT_DEATH(
        {
            const auto app = test::start_without_hooks(std::nullopt);
            static_cast<void>(site_base_url(app.app()));
        },
        "the configuration has no window");
}

} // namespace
} // namespace vantorra
