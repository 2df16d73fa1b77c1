/*
 * Checks the page command surface as a whole. Each granted command name must reach a handler, and
 * the global-shortcut commands must exist only after the plug-in is added. The app group must
 * report the package and shell versions, and malformed arguments must get the shell's own error
 * text.
 */
#include "page_api.hpp"

namespace skiff {
namespace {

using testing::PageApi;

// Every granted command reaches a body that answers it, on the client's set of plug-ins with the
// global-shortcut plug-in added as the client adds it.
TEST(PageApi, EveryGrantedCommandIsServed) {
    PageApi api;
    ASSERT_TRUE(api.harness.app().register_plugin_at_run_time(global_shortcut::Builder().build()));
    // Each command gets an empty argument object. An argument error is acceptable, since it shows
    // a body received the call, but "not found" means no handler is bound.
    for (auto command : testing::granted_commands) {
        auto reply = api.call(command, Json::object());
        if (!reply.value) {
            EXPECT_EQ(reply.value.error().text().find("not found"), std::string::npos)
                << command << ": " << reply.value.error().text();
        }
    }
}

TEST(PageApi, BeforeTheClientAddsTheShortcutPluginItsCommandsAreNotFound) {
    PageApi api;
    EXPECT_EQ(api.error("plugin:global-shortcut|is_registered", {{"shortcut", "F5"}}),
              "Command plugin:global-shortcut|is_registered not found");
}

TEST(PageApi, AppGroupNamesThePackageAndTheShell) {
    auto context = testing::two_window_context();
    context.package_metadata.version = *Version::parse("2.3.4-beta.1");
    // The version comes from the package metadata set here; skiff_version is the shell's own and
    // does not follow it.
    PageApi api(testing::client_plugins(), std::move(context));
    EXPECT_EQ(api.ok("plugin:app|name"), "Testapp");
    EXPECT_EQ(api.ok("plugin:app|version"), "2.3.4-beta.1");
    EXPECT_EQ(api.ok("plugin:app|skiff_version"), "0.1.0");
}

TEST(PageApi, ArgumentErrorsAreTheShellsOwn) {
    PageApi api;
    EXPECT_EQ(api.error("plugin:window|set_title"),
              "invalid args `title` for command `plugin:window|set_title`: command "
              "plugin:window|set_title missing required key title");
    EXPECT_EQ(api.error("plugin:resources|close", {{"rid", -1}}),
              "invalid args `rid` for command `plugin:resources|close`: invalid value: -1, "
              "expected a non-negative integer");
    // invoke sends a raw byte body instead of JSON arguments; the reply must fail and name "raw
    // bytes".
    auto raw = api.harness.invoke("main", testing::local_page,
                                  R"({"cmd":"plugin:path|join","raw":[1,2]})");
    ASSERT_FALSE(raw.value);
    EXPECT_NE(raw.value.error().text().find("raw bytes"), std::string::npos);
}

} // namespace
} // namespace skiff
