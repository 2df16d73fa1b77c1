/*
 * Checks how the program is wired before and at start. It covers which plug-ins
 * register_plugins_and_hooks adds and in what order, and which free functions fill the setup,
 * window-event, page-load and invoke slots. It also covers what build_startup_context compiles in:
 * configuration, metadata, icon, assets, plug-in page scripts and access authority. Further tests
 * pin each checked field of the application configuration, its single window record and the
 * package metadata, along with the panics for a failed start and for compiled-in values that do
 * not parse.
 */
#include "build_settings.hpp"
#include "configuration.hpp"
#include "default_icon.hpp"
#include "invoke.hpp"
#include "lib.hpp"
#include "package_metadata.hpp"
#include "page_load.hpp"
#include "setup.hpp"
#include "skiff/scripts.hpp"
#include "vantorra_test_app.hpp"
#include "window_event.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantorra {
namespace {

// Returns the plain function pointer the hook stores, or nullptr when it holds anything else, such
// as a lambda or another signature, so a comparison with &function fails instead of crashing.
template <class Signature, class Hook>
Signature* target_of(const Hook& hook) {
    auto* target = hook.template target<Signature*>();
    return target ? *target : nullptr;
}

// Collects plug-in names in registration order, so the comparisons below also check the order.
std::vector<std::string> plugin_names(const skiff::Builder& builder) {
    std::vector<std::string> names;
    for (const auto& plugin : builder.plugins())
        names.emplace_back(plugin->name());
    return names;
}

TEST(Registration, PluginsInOrderAndTheFourHooksInTheirSlots) {
    const auto builder = register_plugins_and_hooks();

    EXPECT_EQ(plugin_names(builder),
              (std::vector<std::string>{"notification", "positioner", "dialog", "shell"}));
    EXPECT_EQ(target_of<skiff::Result<void>(const skiff::AppHandle&)>(builder.setup_hook()),
              &setup_app);
    // Exactly one window-event hook; more would mean a handler registered twice or an extra one.
    ASSERT_EQ(builder.window_event_hooks().size(), 1u);
    EXPECT_EQ((target_of<void(const skiff::WebviewWindow&, skiff::WindowEvent&)>(
                  builder.window_event_hooks().front())),
              &handle_window_event);
    // The page-load slot is optional and must be filled.
    ASSERT_TRUE(builder.page_load_hook());
    EXPECT_EQ((target_of<void(const skiff::WebviewWindow&, const skiff::PageLoadInfo&)>(
                  *builder.page_load_hook())),
              &handle_page_load);
    EXPECT_EQ(target_of<bool(skiff::Invocation)>(builder.invoke_hook()), &handle_invoke);
}

// The running program has the same four plug-ins and grabs no shortcut at start, although the
// context below still carries the global-shortcut page script.
TEST(Registration, RunningProgramHasNoGlobalShortcutPluginAtStart) {
    const auto app = test::start_program();

    EXPECT_EQ(app.plugin_names(),
              (std::vector<std::string>{"notification", "positioner", "dialog", "shell"}));
    EXPECT_TRUE(app.grabbed_shortcuts().empty());
}

// fail_next_start makes the next start return that error; run then dies with its prefix, and the
// regex allows any text before the error's own text.
TEST(RunDeathTest, ApplicationThatCannotStartEndsWithTheShellsText) {
    EXPECT_DEATH(
        {
            skiff::headless::fail_next_start(skiff::Error("no display"));
            run();
        },
        "error while running skiff application: .*no display");
}

TEST(StartupContext, HoldsTheCompiledInPieces) {
    const auto context = build_startup_context();

    EXPECT_EQ(context.configuration.identifier, app_configuration().identifier);
    EXPECT_EQ(context.package_metadata.name, "Vantorra");
    EXPECT_FALSE(context.icon_bytes);
    ASSERT_TRUE(context.default_window_icon);
    EXPECT_EQ(context.default_window_icon->width, 32u);
    EXPECT_EQ(context.default_window_icon->height, 32u);
    // 4096 bytes is 32 by 32 pixels at four bytes each.
    EXPECT_EQ(context.default_window_icon->rgba.size(), 4096u);
    // Refers to the compiled-in pixels rather than a copy of them.
    EXPECT_EQ(context.default_window_icon->rgba.data(), default_window_icon().rgba.data());
    EXPECT_FALSE(context.tray_icon_image);

    ASSERT_TRUE(context.assets);
    ASSERT_EQ(context.assets->entries().size(), 5u);
    EXPECT_EQ(context.assets->entries().front().path, "/assets/skiff.svg");

    // This list is in alphabetical order, unlike the plug-in registration order, and it includes
    // global-shortcut.
    const std::vector<std::string_view> page_scripts{
        skiff::scripts::plugin_page_script("dialog"),
        skiff::scripts::plugin_page_script("global-shortcut"),
        skiff::scripts::plugin_page_script("notification"),
        skiff::scripts::plugin_page_script("positioner"),
        skiff::scripts::plugin_page_script("shell")};
    ASSERT_EQ(context.plugin_page_scripts.size(), page_scripts.size());
    // Matching data() and size() shows that each entry views the same compiled-in text rather than
    // a copy with equal content.
    for (std::size_t i = 0; i < page_scripts.size(); ++i) {
        EXPECT_EQ(context.plugin_page_scripts[i].data(), page_scripts[i].data()) << i;
        EXPECT_EQ(context.plugin_page_scripts[i].size(), page_scripts[i].size()) << i;
    }
}

TEST(StartupContext, AccessAuthorityGrantsTheMakersPagesAndNoOthers) {
    const auto context = build_startup_context();
    ASSERT_TRUE(context.access_authority);
    const auto& authority = *context.access_authority;

    // An origin built from the start page counts as the maker's page; one on another host does
    // not.
    const auto maker_page = skiff::acl::Origin::remote(test::url(start_page_address()));
    const auto foreign_page = skiff::acl::Origin::remote(test::url("https://elsewhere.example/"));
    EXPECT_TRUE(
        authority.resolve_command_access("plugin:dialog|message", "main", "main", maker_page));
    // The local origin is granted as well.
    EXPECT_TRUE(authority.resolve_command_access("plugin:dialog|message", "main", "main",
                                                 skiff::acl::Origin::local()));
    EXPECT_FALSE(
        authority.resolve_command_access("plugin:dialog|message", "main", "main", foreign_page));
    EXPECT_FALSE(authority.has_app_manifest());
}

TEST(Configuration, ApplicationSettings) {
    const auto configuration = app_configuration();

    // The identifier is "vtra." followed by the maker domain from the build settings.
    EXPECT_EQ(configuration.identifier, "vtra." + std::string(settings::maker_domain));
    EXPECT_EQ(configuration.productName, "Vantorra");
    EXPECT_EQ(configuration.version, "1.2.5");
    EXPECT_EQ(configuration.app.windows.size(), 1u);
    EXPECT_FALSE(configuration.app.security.csp);
    EXPECT_FALSE(configuration.app.security.devCsp);
    EXPECT_FALSE(configuration.app.security.freezePrototype);
    EXPECT_FALSE(configuration.app.macOSPrivateApi);
    EXPECT_TRUE(configuration.app.withGlobalApi);
    EXPECT_FALSE(configuration.app.enableGtkAppId);
    EXPECT_EQ(configuration.build.frontendDist, "../src");
    EXPECT_EQ(
        configuration.bundle.icon,
        (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                  "icons/icon.icns", "icons/icon.ico"}));
    EXPECT_FALSE(configuration.bundle.fixedEngineFolder);
    EXPECT_TRUE(configuration.plugins.empty());
}

TEST(Configuration, MainWindowRecord) {
    const auto window = app_configuration().app.windows.at(0);

    EXPECT_EQ(window.label, "main");
    // The window URL is a variant, and it must hold a parsed Url here.
    const auto* url = std::get_if<skiff::Url>(&window.url);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(),
              "https://" + std::string(settings::site_host) + "/vtra/client/login.php");
    EXPECT_EQ(window.title, "Vantorra");
    EXPECT_EQ(window.width, 600);
    EXPECT_EQ(window.height, 430);
    // All position and size limits are left unset.
    EXPECT_FALSE(window.x || window.y || window.minWidth || window.minHeight || window.maxWidth ||
                 window.maxHeight);
    EXPECT_FALSE(window.resizable);
    EXPECT_FALSE(window.maximizable);
    EXPECT_TRUE(window.minimizable);
    EXPECT_TRUE(window.closable);
    // The window is configured hidden; the next test shows that it stays hidden when no setup hook
    // runs.
    EXPECT_FALSE(window.visible);
    EXPECT_FALSE(window.center);
    EXPECT_TRUE(window.decorations);
    EXPECT_TRUE(window.focus);
    EXPECT_FALSE(window.fullscreen || window.maximized || window.transparent ||
                 window.alwaysOnTop || window.alwaysOnBottom || window.visibleOnAllWorkspaces ||
                 window.contentProtected || window.skipTaskbar || window.hiddenTitle ||
                 window.acceptFirstMouse || window.zoomHotkeysEnabled || window.incognito);
    EXPECT_TRUE(window.shadow);
    EXPECT_TRUE(window.dragDropEnabled);
    EXPECT_EQ(window.theme, skiff::Theme::dark);
    EXPECT_EQ(window.titleBarStyle, skiff::TitleBarStyle::visible);
    EXPECT_FALSE(window.userAgent || window.additionalBrowserArgs || window.tabbingIdentifier ||
                 window.parent || window.proxyUrl);
}

// Without hooks, setup_app never runs, so nothing shows the window.
TEST(Configuration, WindowIsCreatedHiddenUntilSetupShowsIt) {
    const auto app = test::start_without_hooks(app_configuration().app.windows.front());
    EXPECT_FALSE(app.window("main").visible);
}

TEST(PackageMetadata, NameVersionAuthorsDescriptionShortName) {
    const auto metadata = package_metadata();

    EXPECT_EQ(metadata.name, "Vantorra");
    EXPECT_EQ(metadata.version.major, 1u);
    EXPECT_EQ(metadata.version.minor, 2u);
    EXPECT_EQ(metadata.version.patch, 5u);
    EXPECT_TRUE(metadata.version.pre_release.empty());
    EXPECT_TRUE(metadata.version.build.empty());
    // The authors field is the maker domain itself.
    EXPECT_EQ(metadata.authors, settings::maker_domain);
    EXPECT_EQ(metadata.description, "Vantorra");
    EXPECT_EQ(metadata.short_name, "vtra");
}

// Both helpers panic and quote the offending text: a URL whose host contains a space, and a
// version with only two parts.
TEST(CompiledInValuesDeathTest, ValueThatDoesNotParseIsAPanic) {
    EXPECT_DEATH(parse_compiled_in_url("https://bad host/"),
                 "panicked at .*compiled-in URL \"https://bad host/\" does not parse");
    EXPECT_DEATH(parse_compiled_in_version("1.2"),
                 "panicked at .*compiled-in version \"1.2\" does not parse");
}

} // namespace
} // namespace vantorra
