/*
 * Tests the page's menu and tray commands and how their resources map to the native menus and tray
 * icons the harness records. Menus and items are made through menu|new, which answers a resource
 * id and an item id; other commands then take them as [rid, kind] references. Trays take an image
 * rid, a menu reference and options. Each visible change rebuilds the tray, so the harness's tray
 * list grows. Page trays and items get native ids of their own, so their events are routed back to
 * the page's handlers under the page's ids without touching the program's own.
 */
#include "core/app_state.hpp"
#include "page_api.hpp"

#include <fmt/core.h>

namespace skiff {
namespace {

using testing::PageApi;

// Both halves of a menu|new answer, the resource id and the item id, kept as Json so they can be
// passed back unchanged.
struct Made {
    Json rid;
    Json id;
};

// window defaults to "main"; passing another window name makes the resource belong to that window.
Made make(PageApi& api, Json args, std::string_view window = "main") {
    auto answer = api.ok("plugin:menu|new", args, window);
    return {answer[0], answer[1]};
}

// Builds the [rid, kind] pair that menu and tray commands take as an item reference.
Json ref(const Made& made, std::string_view kind) {
    return Json::array({made.rid, kind});
}

TEST(Menus, ItemsAreBuiltAndReadBack) {
    PageApi api;
    // An explicit id is kept as given; the non-ASCII text checks that UTF-8 passes through.
    auto open = make(api, {{"kind", "MenuItem"}, {"options", {{"id", "open"}, {"text", "打开"}}}});
    auto mute = make(api, {{"kind", "Check"},
                           {"options", {{"text", "Mute"}, {"checked", true}, {"enabled", false}}}});
    auto menu = make(api, {{"kind", "Menu"}, {"options", {{"items", {ref(open, "MenuItem")}}}}});
    EXPECT_EQ(open.id, "open");
    // Without an explicit id, the item gets a generated one with this prefix.
    EXPECT_TRUE(mute.id.get<std::string>().starts_with("skiff-page-menu-"));

    // Addresses the menu itself by rid and kind, for the read-back commands below.
    Json self{{"rid", menu.rid}, {"kind", "Menu"}};
    api.ok("plugin:menu|prepend",
           {{"rid", menu.rid}, {"kind", "Menu"}, {"items", {ref(mute, "Check")}}});
    // prepend puts the check item first, and items answers one [rid, kind, id] entry per item.
    EXPECT_EQ(api.ok("plugin:menu|items", self),
              (Json{{mute.rid, "Check", mute.id}, {open.rid, "MenuItem", "open"}}));
    // get searches by item id and answers null when none matches.
    EXPECT_EQ(api.ok("plugin:menu|get", {{"rid", menu.rid}, {"kind", "Menu"}, {"id", "open"}}),
              (Json{open.rid, "MenuItem", "open"}));
    EXPECT_EQ(api.ok("plugin:menu|get", {{"rid", menu.rid}, {"kind", "Menu"}, {"id", "nope"}}),
              nullptr);

    Json check{{"rid", mute.rid}, {"kind", "Check"}};
    EXPECT_EQ(api.ok("plugin:menu|text", check), "Mute");
    EXPECT_EQ(api.ok("plugin:menu|is_checked", check), true);
    EXPECT_EQ(api.ok("plugin:menu|is_enabled", check), false);
    api.ok("plugin:menu|set_checked", {{"rid", mute.rid}, {"kind", "Check"}, {"checked", false}});
    api.ok("plugin:menu|set_text", {{"rid", mute.rid}, {"kind", "Check"}, {"text", "Sound"}});
    EXPECT_EQ(api.ok("plugin:menu|is_checked", check), false);
    EXPECT_EQ(api.ok("plugin:menu|text", check), "Sound");

    // remove_at answers the removed entry; a position past the end answers null rather than an
    // error.
    EXPECT_EQ(
        api.ok("plugin:menu|remove_at", {{"rid", menu.rid}, {"kind", "Menu"}, {"position", 0}}),
        (Json{mute.rid, "Check", mute.id}));
    EXPECT_EQ(
        api.ok("plugin:menu|remove_at", {{"rid", menu.rid}, {"kind", "Menu"}, {"position", 5}}),
        nullptr);
    // remove takes an item reference; afterwards the menu is empty.
    api.ok("plugin:menu|remove",
           {{"rid", menu.rid}, {"kind", "Menu"}, {"item", ref(open, "MenuItem")}});
    EXPECT_EQ(api.ok("plugin:menu|items", self), Json::array());
}

TEST(Menus, KindsAndPlatformLimitsAreErrors) {
    PageApi api;
    auto item = make(api, {{"kind", "MenuItem"}, {"options", {{"text", "a"}}}});
    auto menu = make(api, {{"kind", "Menu"}});
    Json item_self{{"rid", item.rid}, {"kind", "MenuItem"}};
    // Each command is checked against the item's kind, and a kind named in the call must match the
    // resource's kind.
    EXPECT_EQ(api.error("plugin:menu|is_checked", item_self), "only a check item has a check mark");
    EXPECT_NE(
        api.error("plugin:menu|text", {{"rid", item.rid}, {"kind", "Check"}}).find("not a `Check`"),
        std::string::npos);
    // A menu may not hold a menu, here itself.
    EXPECT_NE(api.error("plugin:menu|append",
                        {{"rid", menu.rid}, {"kind", "Menu"}, {"items", {ref(menu, "Menu")}}})
                  .find("menus inside menus"),
              std::string::npos);
    // The menu is still empty, so its end is position 0 and position 2 lies past it.
    EXPECT_NE(api.error("plugin:menu|insert", {{"rid", menu.rid},
                                               {"kind", "Menu"},
                                               {"items", {ref(item, "MenuItem")}},
                                               {"position", 2}})
                  .find("past the end"),
              std::string::npos);
    // Creating a Submenu is refused as not supported.
    EXPECT_NE(api.error("plugin:menu|new", {{"kind", "Submenu"}}).find("not supported"),
              std::string::npos);
    EXPECT_NE(api.error("plugin:menu|set_accelerator",
                        {{"rid", item.rid}, {"kind", "MenuItem"}, {"accelerator", "Ctrl+Nope"}})
                  .find("unknown key"),
              std::string::npos);
    // These commands depend on platform menu bars or macOS; any of three refusal texts is
    // accepted, so the test holds on each platform.
    for (auto command :
         {"popup", "set_icon", "create_default", "set_as_app_menu", "set_as_window_menu",
          "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp"}) {
        auto text =
            api.error(std::string("plugin:menu|") + command, {{"rid", menu.rid}, {"kind", "Menu"}});
        EXPECT_TRUE(text.find("not supported on this platform") != std::string::npos ||
                    text.find("no menu bars") != std::string::npos ||
                    text.find("macOS only") != std::string::npos)
            << command << ": " << text;
    }
}

TEST(Trays, ANewIconShowsItsIconMenuAndTooltip) {
    PageApi api;
    // A 1 x 1 image used as the tray icon.
    auto image = api.ok("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}});
    auto item =
        make(api, {{"kind", "MenuItem"}, {"options", {{"id", "hello"}, {"text", "Hello"}}}});
    auto menu = make(api, {{"kind", "Menu"}, {"options", {{"items", {ref(item, "MenuItem")}}}}});
    auto answer = api.ok("plugin:tray|new", {{"options",
                                              {{"id", "page-tray"},
                                               {"icon", image},
                                               {"menu", ref(menu, "Menu")},
                                               {"tooltip", "Tip"},
                                               {"showMenuOnLeftClick", false}}}});
    EXPECT_EQ(answer[1], "page-tray");
    ASSERT_EQ(api.harness.trays().size(), 1u);
    const auto& spec = api.harness.trays()[0].spec;
    // The native tray gets a generated id; "page-tray" is only the page's name for it, and it is
    // what get_by_id matches.
    EXPECT_TRUE(spec.id.starts_with("skiff-page-tray-"));
    EXPECT_EQ(spec.tooltip, "Tip");
    ASSERT_TRUE(spec.icon);
    EXPECT_EQ(spec.icon->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    ASSERT_TRUE(spec.menu);
    EXPECT_EQ(spec.menu->items()[0].text(), "Hello");
    EXPECT_FALSE(spec.show_menu_on_left_click);
    // Lookup by id is per window: "other" gets null.
    EXPECT_EQ(api.ok("plugin:tray|get_by_id", {{"id", "page-tray"}}), answer[0]);
    EXPECT_EQ(api.ok("plugin:tray|get_by_id", {{"id", "page-tray"}}, "other"), nullptr);
    // A second tray with the same page id in the same window is refused.
    EXPECT_NE(api.error("plugin:tray|new", {{"options", {{"id", "page-tray"}}}}).find("in use"),
              std::string::npos);
}

// The tray scales its icon on the event loop at every redraw.
TEST(Trays, AnIconLargerThanATrayNeedsIsRefused) {
    PageApi api;
    // Makes a width x height image of 4 bytes per pixel, with the byte count computed in size_t.
    auto image = [&](std::uint32_t width, std::uint32_t height) {
        return api.ok("plugin:image|new",
                      {{"rgba", std::vector<std::uint8_t>(std::size_t{width} * height * 4, 9)},
                       {"width", width},
                       {"height", height}});
    };
    const auto tall = image(1, 513);
    const auto wide = image(513, 1);
    // A size of 513 in either direction passes the 512 limit, while 512 x 512 is accepted.
    EXPECT_NE(api.error("plugin:tray|new", {{"options", {{"icon", tall}}}}).find("at most 512"),
              std::string::npos);
    auto rid = api.ok("plugin:tray|new", {{"options", {{"icon", image(512, 512)}}}})[0];
    EXPECT_NE(api.error("plugin:tray|set_icon", {{"rid", rid}, {"icon", wide}}).find("at most 512"),
              std::string::npos);
    // The refused set_icon left the tray as built: one tray, 512 wide.
    ASSERT_EQ(api.harness.trays().size(), 1u);
    EXPECT_EQ(api.harness.trays()[0].spec.icon->width, 512u);
}

TEST(Trays, ChangesShowTheIconAnew) {
    PageApi api;
    auto rid = api.ok("plugin:tray|new", {{"options", {{"tooltip", "one"}}}})[0];
    api.ok("plugin:tray|set_tooltip", {{"rid", rid}, {"tooltip", "two"}});
    // Each change rebuilds the tray, so the harness records a second one.
    ASSERT_EQ(api.harness.trays().size(), 2u);
    EXPECT_EQ(api.harness.trays().back().spec.tooltip, "two");

    // While tray building fails, the change fails. The next rebuild still shows "two", so "three"
    // was not kept.
    api.harness.fail_tray_build(true);
    EXPECT_EQ(api.error("plugin:tray|set_tooltip", {{"rid", rid}, {"tooltip", "three"}}),
              "no system tray");
    api.harness.fail_tray_build(false);
    api.ok("plugin:tray|set_show_menu_on_left_click", {{"rid", rid}, {"onLeft", false}});
    EXPECT_EQ(api.harness.trays().back().spec.tooltip, "two");

    // Without meaning for this tray: accepted, nothing shown anew.
    auto shown = api.harness.trays().size();
    // These setters, which have no effect on this tray, succeed without rebuilding it.
    api.ok("plugin:tray|set_title", {{"rid", rid}, {"title", "T"}});
    api.ok("plugin:tray|set_icon_as_template", {{"rid", rid}, {"asTemplate", true}});
    api.ok("plugin:tray|set_temp_dir_path", {{"rid", rid}, {"path", "/tmp"}});
    EXPECT_EQ(api.harness.trays().size(), shown);
}

TEST(Trays, VisibilityAndRemovalTakeTheIconOutOfTheApplication) {
    PageApi api;
    // A live reference into the application's tray list, checked after each command.
    auto& trays = api.harness.app().state()->trays;
    auto rid = api.ok("plugin:tray|new", {{"options", {{"id", "t"}}}})[0];
    ASSERT_EQ(trays.size(), 1u);
    api.ok("plugin:tray|set_visible", {{"rid", rid}, {"visible", false}});
    // Hiding drops the native backend but keeps the entry; showing builds the backend again.
    EXPECT_FALSE(trays[0]->backend);
    api.ok("plugin:tray|set_visible", {{"rid", rid}, {"visible", true}});
    EXPECT_TRUE(trays[0]->backend);
    // Removing by id and closing the rid both take the tray out of the list, and the rid is then
    // unknown.
    api.ok("plugin:tray|remove_by_id", {{"id", "t"}});
    EXPECT_TRUE(trays.empty());
    EXPECT_EQ(api.error("plugin:tray|set_visible", {{"rid", rid}, {"visible", true}}),
              fmt::format("resource id {} not found", rid.get<int>()));

    auto second = api.ok("plugin:tray|new", {{"options", {{"id", "u"}}}})[0];
    api.ok("plugin:resources|close", {{"rid", second}});
    EXPECT_TRUE(trays.empty());
}

// Clicks and menu choices of a page's icon go to the page's handlers, under the page's ids, and a
// page's item cannot pose as one of the program's menu items.
TEST(Trays, EventsReachThePageUnderItsOwnIds) {
    std::vector<std::string> program_items;
    // The program builds its own tray with id "main", whose menu handler records item ids, so the
    // page's ids are tested against a clash.
    auto builder = testing::client_plugins().setup([&](const AppHandle& app) -> Result<void> {
        auto tray = TrayIconBuilder("main")
                        .on_menu_event([&](const AppHandle&, const MenuEvent& event) {
                            program_items.push_back(event.id);
                        })
                        .build(app);
        if (!tray)
            return std::unexpected(tray.error());
        return {};
    });
    PageApi api(std::move(builder));
    auto item = make(api, {{"kind", "MenuItem"},
                           {"options", {{"id", "quit"}, {"text", "Quit"}}},
                           {"handler", 11},
                           {"document", "d"}});
    auto menu = make(api, {{"kind", "Menu"}, {"options", {{"items", {ref(item, "MenuItem")}}}}});
    // The page tray asks for id "main" as well, and handler 12 receives its tray events.
    api.ok("plugin:tray|new",
           {{"options", {{"id", "main"}, {"menu", ref(menu, "Menu")}}}, {"handler", 12}});
    // trays()[0] is the program's tray and trays()[1] is the page's.
    ASSERT_EQ(api.harness.trays().size(), 2u);
    const auto native_tray = api.harness.trays()[1].spec.id;
    const auto native_item = api.harness.trays()[1].spec.menu->items()[0].id();
    // The native ids differ from the page's, so the page's "main" and "quit" cannot collide with
    // the program's.
    EXPECT_NE(native_tray, "main");
    EXPECT_NE(native_item, "quit");

    api.harness.choose_menu_item(native_item);
    // The program's menu handler sees the native item id, not "quit".
    EXPECT_EQ(program_items, (std::vector<std::string>{native_item}));
    api.harness.tray_event(
        {native_tray, {3, 4}, {}, tray_event::Click{MouseButton::left, MouseButtonState::up}});
    // An event on the program's tray "main" does not reach the page: only the two calls below do.
    api.harness.tray_event({"main", {0, 0}, {}, tray_event::Enter{}});

    auto calls = api.callbacks();
    ASSERT_EQ(calls.size(), 2u);
    // Handler 11 gets the item under its page id "quit" and document "d".
    EXPECT_EQ(calls[0].id, 11u);
    EXPECT_EQ(calls[0].document, "d");
    EXPECT_EQ(calls[0].payload, (Json{{"id", "quit"}}));
    // The click is mapped back under the page id "main", with button and state as names and the
    // position as x and y.
    EXPECT_EQ(calls[1].id, 12u);
    EXPECT_EQ(calls[1].payload["id"], "main");
    EXPECT_EQ(calls[1].payload["type"], "Click");
    EXPECT_EQ(calls[1].payload["button"], "Left");
    EXPECT_EQ(calls[1].payload["buttonState"], "Up");
    EXPECT_EQ(calls[1].payload["position"], (Json{{"x", 3}, {"y", 4}}));
}

TEST(Resources, ANewPageClosesTheWindowsResources) {
    PageApi api;
    auto tray = api.ok("plugin:tray|new", {{"options", {{"id", "t"}}}})[0];
    auto other =
        api.ok("plugin:image|new", {{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}}, "other");
    // Calls the resources group's page-load hook directly with a started phase, as a navigation of
    // "main" would.
    auto group = api.harness.app().state()->command_target("resources");
    auto main = *api.harness.app().find_webview_window("main");
    group->on_page_load(main, {*Url::parse("skiff://localhost/next.html"), PageLoadPhase::started});
    // main's tray is removed and its rid is gone, while the image made by "other" survives.
    EXPECT_TRUE(api.harness.app().state()->trays.empty());
    EXPECT_NE(api.error("plugin:tray|set_title", {{"rid", tray}, {"title", "x"}}).find("not found"),
              std::string::npos);
    api.ok("plugin:image|size", {{"rid", other}}, "other");
}

} // namespace
} // namespace skiff
