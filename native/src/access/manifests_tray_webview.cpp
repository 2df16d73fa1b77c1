/*
 * Adds the tray and webview manifests of the shell's own groups, the two that sort between
 * core:resources and core:window.
 */
#include "manifest_builder.hpp"
#include "manifests.hpp"

namespace vantorra::access {

void add_tray_webview_manifests(skiff::acl::Manifests& manifests) {
    // The default set holds all eleven tray commands.
    add_rule_manifest(manifests, "core:tray",
                      {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
                       "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title",
                       "set_tooltip", "set_visible"},
                      core_default_description,
                      {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon",
                       "allow-set-menu", "allow-set-tooltip", "allow-set-title",
                       "allow-set-visible", "allow-set-temp-dir-path", "allow-set-icon-as-template",
                       "allow-set-show-menu-on-left-click"});

    // Twelve webview commands get records, but the default set holds only the position, size and
    // devtools-toggle commands.
    add_rule_manifest(
        manifests, "core:webview",
        {"create_webview", "create_webview_window", "internal_toggle_devtools", "print", "reparent",
         "set_webview_focus", "set_webview_position", "set_webview_size", "set_webview_zoom",
         "webview_close", "webview_position", "webview_size"},
        core_default_description,
        {"allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"});
}

} // namespace vantorra::access
