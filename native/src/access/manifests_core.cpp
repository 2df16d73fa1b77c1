/*
 * Fills in the manifests of the shell's own groups: app, event, image, menu, path and resources.
 * Each call gives a group one allow record and one deny record per listed command, plus a default
 * set. The default sets match the commands that grants.cpp grants to pages for these groups.
 * Member names are written by hand as "allow-" followed by the command with hyphens for
 * underscores. A renamed command needs its member renamed too.
 */
#include "manifest_builder.hpp"
#include "manifests.hpp"

namespace vantorra::access {

void add_core_manifests(skiff::acl::Manifests& manifests) {
    // All six commands get records, but the default set holds only version, name and
    // skiff_version. The hide, show and window-icon commands are not in it.
    add_rule_manifest(
        manifests, "core:app",
        {"app_hide", "app_show", "default_window_icon", "name", "skiff_version", "version"},
        core_default_description, {"allow-version", "allow-name", "allow-skiff-version"});

    // The default set covers all four event commands, in an order that differs from the command
    // list. Members are kept in the order written.
    add_rule_manifest(manifests, "core:event", {"emit", "emit_to", "listen", "unlisten"},
                      core_default_description,
                      {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"});

    add_rule_manifest(
        manifests, "core:image", {"from_bytes", "from_path", "new", "rgba", "size"},
        core_default_description,
        {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"});

    // All twenty-two menu commands are in the default set, listed in a different order from the
    // commands.
    add_rule_manifest(manifests, "core:menu",
                      {"append",
                       "create_default",
                       "get",
                       "insert",
                       "is_checked",
                       "is_enabled",
                       "items",
                       "new",
                       "popup",
                       "prepend",
                       "remove",
                       "remove_at",
                       "set_accelerator",
                       "set_as_app_menu",
                       "set_as_help_menu_for_nsapp",
                       "set_as_window_menu",
                       "set_as_windows_menu_for_nsapp",
                       "set_checked",
                       "set_enabled",
                       "set_icon",
                       "set_text",
                       "text"},
                      core_default_description,
                      {"allow-new",
                       "allow-append",
                       "allow-prepend",
                       "allow-insert",
                       "allow-remove",
                       "allow-remove-at",
                       "allow-items",
                       "allow-get",
                       "allow-popup",
                       "allow-create-default",
                       "allow-set-as-app-menu",
                       "allow-set-as-window-menu",
                       "allow-text",
                       "allow-set-text",
                       "allow-is-enabled",
                       "allow-set-enabled",
                       "allow-set-accelerator",
                       "allow-set-as-windows-menu-for-nsapp",
                       "allow-set-as-help-menu-for-nsapp",
                       "allow-is-checked",
                       "allow-set-checked",
                       "allow-set-icon"});

    // All eight path commands are in the default set.
    add_rule_manifest(manifests, "core:path",
                      {"basename", "dirname", "extname", "is_absolute", "join", "normalize",
                       "resolve", "resolve_directory"},
                      core_default_description,
                      {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
                       "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"});

    // Only one command, and its allow member is the whole default set.
    add_rule_manifest(manifests, "core:resources", {"close"}, core_default_description,
                      {"allow-close"});
}

} // namespace vantorra::access
