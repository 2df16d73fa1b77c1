/*
 * Builds the table of commands that pages may call, and how many times each is granted to window
 * "main". granted_commands lists every command key with its pair count, sorted by key.
 * compile_patterns then compiles the window glob and the site URL pattern once, before anything is
 * inserted, so a bad pattern panics with the table untouched. For each key, grant_pairs makes that
 * many pairs of one local grant and one remote grant from the shared patterns, and add_grants
 * stores them under the key.
 */
#include "grants.hpp"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <source_location>
#include <string>
#include <vector>

namespace vantorra::access {

namespace {

// The only window that pages may call commands from.
constexpr std::string_view granted_window = "main";

// One granted command: `key` is the full key made by grant(), and `pairs` says how many
// local-and-remote pairs grant_pairs makes for it.
struct GrantedCommand {
    std::string key;
    std::size_t pairs; // how many times the command is granted
};

// Each command in the list gets its own key: the shared plugin command prefix, then the group, a
// bar and the command, as in the prefix followed by "window|theme". Every command in one call gets
// the same pair count, so commands of one group that need different counts take separate calls.
void grant(std::vector<GrantedCommand>& granted, std::string_view group, std::size_t pairs,
           std::initializer_list<std::string_view> commands) {
    for (std::string_view command : commands) {
        std::string key(skiff::acl::plugin_command_prefix);
        key += group;
        key += '|';
        key += command;
        granted.push_back({std::move(key), pairs});
    }
}

// Each group's default set, granted as often as the program asks for it, and a few single commands.
std::vector<GrantedCommand> granted_commands() {
    std::vector<GrantedCommand> granted;
    // With 2 pairs, each of these three commands ends up with four grants: local, remote, local,
    // remote.
    grant(granted, "app", 2, {"name", "skiff_version", "version"});
    grant(granted, "dialog", 1, {"ask", "confirm", "message", "open", "save"});
    grant(granted, "event", 2, {"emit", "emit_to", "listen", "unlisten"});
    grant(granted, "global-shortcut", 1, {"is_registered", "register", "unregister"});
    grant(granted, "image", 2, {"from_bytes", "from_path", "new", "rgba", "size"});
    grant(granted, "menu", 2,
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
           "text"});
    grant(granted, "notification", 1,
          {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
           "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
           "register_action_types", "register_listener", "remove_active", "request_permission",
           "show"});
    grant(granted, "path", 2,
          {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
           "resolve_directory"});
    grant(granted, "positioner", 1, {"move_window"});
    grant(granted, "resources", 2, {"close"});
    grant(granted, "shell", 2, {"open"});
    grant(granted, "tray", 2,
          {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
           "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
           "set_visible"});
    grant(granted, "webview", 1, {"internal_toggle_devtools", "webview_position", "webview_size"});
    // The window group takes three calls because its counts differ: set_title is granted once,
    // theme three times and the rest twice. The command lists do not overlap, so no key is made
    // twice.
    grant(granted, "window", 2, {"available_monitors", "current_monitor",
                                 "cursor_position",    "inner_position",
                                 "inner_size",         "internal_toggle_maximize",
                                 "is_closable",        "is_decorated",
                                 "is_focused",         "is_fullscreen",
                                 "is_maximizable",     "is_maximized",
                                 "is_minimizable",     "is_minimized",
                                 "is_resizable",       "is_visible",
                                 "monitor_from_point", "outer_position",
                                 "outer_size",         "primary_monitor",
                                 "scale_factor",       "title"});
    grant(granted, "window", 1, {"set_title"});
    grant(granted, "window", 3, {"theme"});
    // Sorting makes the table be filled in ascending key order, not in the order written above.
    // Every key is distinct, so the unstable sort cannot reorder equal keys.
    std::ranges::sort(granted, {}, &GrantedCommand::key);
    return granted;
}

// The patterns every grant of the table uses, each compiled once: grants hold copies that share
// the compiled form, so the check tests each of them once however many grants carry it.
struct GrantPatterns {
    skiff::acl::GlobList windows;
    skiff::UrlPattern site;
};

// The glob is compiled before the URL pattern. Either one failing panics, and the report points at
// `where`, the caller of build_access_table, not at this file.
GrantPatterns compile_patterns(std::string_view url_pattern, std::source_location where) {
    auto window = skiff::GlobPattern::compile(granted_window);
    if (!window)
        skiff::panic("compiled-in glob pattern \"" + std::string(granted_window) +
                         "\" does not parse: " + window.error().text(),
                     where);
    auto site = skiff::UrlPattern::compile(url_pattern);
    if (!site)
        skiff::panic("compiled-in URL pattern \"" + std::string(url_pattern) +
                         "\" does not parse: " + site.error().text(),
                     where);
    return {skiff::acl::GlobList{*std::move(window)}, *std::move(site)};
}

// Each pair pushes a local grant and then a remote grant for the site, both with the same window
// list and no webview patterns or scope. For example, pairs = 3 gives six grants: local, remote,
// local, remote, local, remote.
std::vector<skiff::acl::CommandGrant> grant_pairs(std::size_t pairs,
                                                  const GrantPatterns& patterns) {
    std::vector<skiff::acl::CommandGrant> grants;
    grants.reserve(2 * pairs);
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        grants.push_back({
            .context = skiff::acl::LocalContext{},
            .window_patterns = patterns.windows,
            .webview_patterns = {},
            .scope_reference = std::nullopt,
        });
        grants.push_back({
            .context = skiff::acl::RemoteContext{patterns.site},
            .window_patterns = patterns.windows,
            .webview_patterns = {},
            .scope_reference = std::nullopt,
        });
    }
    return grants;
}

} // namespace

void add_grants(skiff::acl::CommandGrants& allowed_commands, std::string_view site_host,
                std::source_location where) {
    const GrantPatterns patterns =
        compile_patterns("https://" + std::string(site_host) + "/*", where);
    for (GrantedCommand& command : granted_commands()) {
        auto grants = grant_pairs(command.pairs, patterns);
        // insert_or_assign replaces any grants already stored under the key instead of adding to
        // them. A key that was already in `allowed_commands` ends up with only this call's grants.
        allowed_commands.insert_or_assign(std::move(command.key), std::move(grants));
    }
}

} // namespace vantorra::access
