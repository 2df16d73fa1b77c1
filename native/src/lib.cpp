/*
 * Wires the program together. register_plugins_and_hooks chains plug-ins and hooks onto a builder.
 * build_startup_context gathers the compiled-in configuration, metadata, icon, access authority,
 * front end and plug-in page scripts. run builds both and moves them into run_app; they do not
 * depend on each other, so the two can be built in either order.
 */
#include "lib.hpp"

#include "access/access_table.hpp"
#include "asset_table.hpp"
#include "build_settings.hpp"
#include "configuration.hpp"
#include "default_icon.hpp"
#include "invoke.hpp"
#include "package_metadata.hpp"
#include "page_load.hpp"
#include "setup.hpp"
#include "skiff/plugins/dialog.hpp"
#include "skiff/plugins/notification.hpp"
#include "skiff/plugins/positioner.hpp"
#include "skiff/plugins/shell.hpp"
#include "skiff/scripts.hpp"
#include "window_event.hpp"

#include <memory>
#include <utility>

namespace vantorra {

// Although global-shortcut is not registered here, its page script is still listed in
// build_startup_context, alongside those of the four plug-ins added here.
skiff::Builder register_plugins_and_hooks() {
    // The global-shortcut plug-in is not among these: the first game page adds it.
    return skiff::builder_new()
        .add_plugin(skiff::notification::init())
        .add_plugin(skiff::positioner::init())
        .setup(&setup_app)
        .add_plugin(skiff::dialog::init())
        .on_window_event(&handle_window_event)
        .on_page_load(&handle_page_load)
        .add_plugin(skiff::shell::init())
        .invoke_handler(&handle_invoke);
}

skiff::StartupContext build_startup_context() {
    auto configuration = app_configuration();
    auto assets = std::make_unique<AssetTable>();
    auto metadata = package_metadata();
    // The access table is built for the compiled-in site host. Its manifests and resolved entries
    // are then moved into the authority, so `access` must not be used afterwards.
    auto access = build_access_table(settings::site_host);
    auto authority = std::make_unique<skiff::acl::Authority>(skiff::acl::build_access_authority(
        std::move(access.manifests), std::move(access.resolved)));

    // Icon bytes and tray image stay empty. build_tray takes its image from the app's default
    // window icon, which is set here.
    return skiff::StartupContext{
        .configuration = std::move(configuration),
        .package_metadata = std::move(metadata),
        .icon_bytes = std::nullopt,
        .default_window_icon = default_window_icon(),
        .tray_icon_image = std::nullopt,
        .access_authority = std::move(authority),
        .assets = std::move(assets),
        .plugin_page_scripts =
            {
                skiff::scripts::plugin_page_script("dialog"),
                skiff::scripts::plugin_page_script("global-shortcut"),
                skiff::scripts::plugin_page_script("notification"),
                skiff::scripts::plugin_page_script("positioner"),
                skiff::scripts::plugin_page_script("shell"),
            },
    };
}

void run() {
    auto builder = register_plugins_and_hooks();
    auto context = build_startup_context();
    // A failed start is reported in the error's debug form; a successful return simply leaves run.
    if (auto ran = skiff::run_app(std::move(builder), std::move(context)); !ran)
        skiff::panic("error while running skiff application: " + ran.error().debug());
}

} // namespace vantorra
