/*
 * Adds the manifests of the plug-in groups. Unlike the shell's own groups, their identifiers have
 * no "core:" prefix, and each has its own default-set description. Calls stay in ascending
 * identifier order. The description strings are stored as written, markdown and trailing blank
 * lines included, so any edit to them changes the manifest's data.
 */
#include "manifest_builder.hpp"
#include "manifests.hpp"

namespace vantorra::access {

void add_plugin_manifests(skiff::acl::Manifests& manifests) {
    // All five dialog commands are in the default set, with save listed before open.
    add_rule_manifest(manifests, "dialog", {"ask", "confirm", "message", "open", "save"},
                      "This permission set configures the types of dialogs\n"
                      "available from the dialog plugin.\n"
                      "\n"
                      "#### Granted Permissions\n"
                      "\n"
                      "All dialog types are enabled.\n"
                      "\n"
                      "\n",
                      {"allow-ask", "allow-confirm", "allow-message", "allow-save", "allow-open"});

    // All five commands get records, but the default set is empty. The three grants for
    // is_registered, register and unregister are made separately by add_grants, not through this
    // set.
    add_rule_manifest(manifests, "global-shortcut",
                      {"is_registered", "register", "register_all", "unregister", "unregister_all"},
                      "No features are enabled by default, as we believe\n"
                      "the shortcuts can be inherently dangerous and it is\n"
                      "application specific if specific shortcuts should be\n"
                      "registered or unregistered.\n",
                      {});

    // All sixteen notification commands are in the default set.
    add_rule_manifest(manifests, "notification",
                      {"batch", "cancel", "check_permissions", "create_channel", "delete_channel",
                       "get_active", "get_pending", "is_permission_granted", "list_channels",
                       "notify", "permission_state", "register_action_types", "register_listener",
                       "remove_active", "request_permission", "show"},
                      "This permission set configures which\n"
                      "notification features are by default exposed.\n"
                      "\n"
                      "#### Granted Permissions\n"
                      "\n"
                      "It allows all notification related features.\n"
                      "\n",
                      {"allow-is-permission-granted", "allow-request-permission", "allow-notify",
                       "allow-register-action-types", "allow-register-listener", "allow-cancel",
                       "allow-get-pending", "allow-remove-active", "allow-get-active",
                       "allow-check-permissions", "allow-show", "allow-batch",
                       "allow-list-channels", "allow-delete-channel", "allow-create-channel",
                       "allow-permission-state"});

    add_rule_manifest(manifests, "positioner", {"move_window"}, "Allows the move_window command",
                      {"allow-move-window"});

    // Five commands get records, but the default set holds only allow-open. Shell is the only
    // manifest here given a global scope schema, which describes one scope entry.
    add_rule_manifest(manifests, "shell", {"execute", "kill", "open", "spawn", "stdin_write"},
                      "This permission set configures which\n"
                      "shell functionality is exposed by default.\n"
                      "\n"
                      "#### Granted Permissions\n"
                      "\n"
                      "It allows to use the `open` functionality without any specific\n"
                      "scope pre-configured. It will allow opening `http(s)://`,\n"
                      "`tel:` and `mailto:` links.\n",
                      {"allow-open"}, shell_scope_schema());
}

} // namespace vantorra::access
