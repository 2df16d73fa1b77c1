#include "grants.hpp"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace vantorra::access {

namespace {

// The only window that pages may call commands from.
constexpr std::string_view granted_window = "main";

struct GrantedCommand {
    std::string key;
    std::size_t pairs; // how many times the command is granted
};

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
    std::ranges::sort(granted, {}, &GrantedCommand::key);
    return granted;
}

skiff::GlobPattern compile_window_pattern(std::string_view key) {
    auto pattern = skiff::GlobPattern::compile(granted_window);
    if (!pattern)
        skiff::panic("access table, " + std::string(key) + ": window pattern \"" +
                     std::string(granted_window) + "\": " + pattern.error().text());
    return *std::move(pattern);
}

skiff::UrlPattern compile_url_pattern(std::string_view key, std::string_view text) {
    auto pattern = skiff::UrlPattern::compile(text);
    if (!pattern)
        skiff::panic("access table, " + std::string(key) + ": URL pattern \"" + std::string(text) +
                     "\": " + pattern.error().text());
    return *std::move(pattern);
}

std::vector<skiff::acl::CommandGrant> grant_pairs(std::string_view key, std::size_t pairs,
                                                  std::string_view url_pattern) {
    std::vector<skiff::acl::CommandGrant> grants;
    grants.reserve(2 * pairs);
    for (std::size_t pair = 0; pair < pairs; ++pair) {
        grants.push_back({
            .context = skiff::acl::LocalContext{},
            .window_patterns = {compile_window_pattern(key)},
            .webview_patterns = {},
            .scope_reference = std::nullopt,
        });
        skiff::UrlPattern remote = compile_url_pattern(key, url_pattern);
        grants.push_back({
            .context = skiff::acl::RemoteContext{std::move(remote)},
            .window_patterns = {compile_window_pattern(key)},
            .webview_patterns = {},
            .scope_reference = std::nullopt,
        });
    }
    return grants;
}

} // namespace

void add_grants(skiff::acl::CommandGrants& allowed_commands, std::string_view site_host) {
    const std::string url_pattern = "https://" + std::string(site_host) + "/*";
    for (GrantedCommand& command : granted_commands()) {
        auto grants = grant_pairs(command.key, command.pairs, url_pattern);
        allowed_commands.insert_or_assign(std::move(command.key), std::move(grants));
    }
}

} // namespace vantorra::access
