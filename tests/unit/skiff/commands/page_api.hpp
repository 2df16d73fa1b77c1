/*
 * Starts a headless app with the client's plug-ins and two windows, and lets tests call commands
 * the way a page at `local_page` would. Every entry of `granted_commands` is granted to every
 * window, so a refusal comes from the command itself and not from access control. `PageApi` owns
 * the harness. `call` sends the `{"cmd", "args"}` envelope and checks that an answer came, and
 * `ok` and `error` add expectations on top of it. `new_scripts` and `callbacks` remember, per
 * window, how many scripts were already handed out, so each look returns only scripts run since
 * the last look. `callbacks` parses each script into a `CallbackCall`.
 */
#pragma once

// The shell as a page sees it: the commands the client grants, granted to every window for the
// shell's own pages, and a call helper.

#include "../test_app.hpp"
#include "skiff/plugins/dialog.hpp"
#include "skiff/plugins/global_shortcut.hpp"
#include "skiff/plugins/notification.hpp"
#include "skiff/plugins/positioner.hpp"
#include "skiff/plugins/shell.hpp"

#include <array>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace skiff::testing {

// The client's 107 granted commands.
inline constexpr std::array<std::string_view, 107> granted_commands = {
    "plugin:app|name",
    "plugin:app|skiff_version",
    "plugin:app|version",
    "plugin:dialog|ask",
    "plugin:dialog|confirm",
    "plugin:dialog|message",
    "plugin:dialog|open",
    "plugin:dialog|save",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:global-shortcut|is_registered",
    "plugin:global-shortcut|register",
    "plugin:global-shortcut|unregister",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|new",
    "plugin:image|rgba",
    "plugin:image|size",
    "plugin:menu|append",
    "plugin:menu|create_default",
    "plugin:menu|get",
    "plugin:menu|insert",
    "plugin:menu|is_checked",
    "plugin:menu|is_enabled",
    "plugin:menu|items",
    "plugin:menu|new",
    "plugin:menu|popup",
    "plugin:menu|prepend",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|set_accelerator",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_help_menu_for_nsapp",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|set_as_windows_menu_for_nsapp",
    "plugin:menu|set_checked",
    "plugin:menu|set_enabled",
    "plugin:menu|set_icon",
    "plugin:menu|set_text",
    "plugin:menu|text",
    "plugin:notification|batch",
    "plugin:notification|cancel",
    "plugin:notification|check_permissions",
    "plugin:notification|create_channel",
    "plugin:notification|delete_channel",
    "plugin:notification|get_active",
    "plugin:notification|get_pending",
    "plugin:notification|is_permission_granted",
    "plugin:notification|list_channels",
    "plugin:notification|notify",
    "plugin:notification|permission_state",
    "plugin:notification|register_action_types",
    "plugin:notification|register_listener",
    "plugin:notification|remove_active",
    "plugin:notification|request_permission",
    "plugin:notification|show",
    "plugin:path|basename",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|is_absolute",
    "plugin:path|join",
    "plugin:path|normalize",
    "plugin:path|resolve",
    "plugin:path|resolve_directory",
    "plugin:positioner|move_window",
    "plugin:resources|close",
    "plugin:shell|open",
    "plugin:tray|get_by_id",
    "plugin:tray|new",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_icon_as_template",
    "plugin:tray|set_menu",
    "plugin:tray|set_show_menu_on_left_click",
    "plugin:tray|set_temp_dir_path",
    "plugin:tray|set_title",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_visible",
    "plugin:webview|internal_toggle_devtools",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:window|available_monitors",
    "plugin:window|current_monitor",
    "plugin:window|cursor_position",
    "plugin:window|inner_position",
    "plugin:window|inner_size",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|is_closable",
    "plugin:window|is_decorated",
    "plugin:window|is_focused",
    "plugin:window|is_fullscreen",
    "plugin:window|is_maximizable",
    "plugin:window|is_maximized",
    "plugin:window|is_minimizable",
    "plugin:window|is_minimized",
    "plugin:window|is_resizable",
    "plugin:window|is_visible",
    "plugin:window|monitor_from_point",
    "plugin:window|outer_position",
    "plugin:window|outer_size",
    "plugin:window|primary_monitor",
    "plugin:window|scale_factor",
    "plugin:window|set_title",
    "plugin:window|theme",
    "plugin:window|title",
};

// The page URL every call claims to come from.
inline constexpr std::string_view local_page = "skiff://localhost/index.html";

// Each command key gets a single `CommandGrant` with a local context and the window pattern "*",
// so any window label qualifies.
inline std::unique_ptr<acl::Authority> grant_to_every_window() {
    acl::ResolvedAccess resolved;
    for (auto key : granted_commands)
        resolved.allowed_commands[std::string(key)] = {
            acl::CommandGrant{acl::LocalContext{}, {*GlobPattern::compile("*")}, {}, {}}};
    // The first argument is left empty; all grants come from `resolved`.
    return std::make_unique<acl::Authority>(acl::build_access_authority({}, std::move(resolved)));
}

// The plug-ins the client registers at start, in its order.
inline Builder client_plugins() {
    // Plug-ins are added in the same order as the client adds them.
    return builder_new()
        .add_plugin(notification::init())
        .add_plugin(positioner::init())
        .add_plugin(dialog::init())
        .add_plugin(shell::init());
}

// Windows "main" and "other", both granted.
inline StartupContext two_window_context() {
    // "other" copies the first window's definition, so only its label and title differ; `front()`
    // needs `test_context` to define at least one window.
    auto context = test_context();
    WindowDefinition other = context.configuration.app.windows.front();
    other.label = "other";
    other.title = "Other";
    context.configuration.app.windows.push_back(other);
    // Replaces whatever authority `test_context` set, so both windows get the full list of grants.
    context.access_authority = grant_to_every_window();
    return context;
}

// One call of a page callback, read back from the script that makes it.
struct CallbackCall {
    // The number passed as the first argument of `__callback`.
    std::uint64_t id = 0;
    // Empty when the script runs without checking `__document`.
    std::optional<std::string> document;
    // The second argument of `__callback`, parsed as JSON.
    Json payload;
};

inline std::optional<CallbackCall> read_callback_script(const std::string& script) {
    // Accepts exactly `(function (s) { if (s) s.__callback(ID, PAYLOAD); })(window.__SKIFF__);`,
    // or the same with `if (s && s.__document === "DOC")`. Group 1 is the document, which cannot
    // contain quotes, group 2 is the decimal id, and group 3 is the payload, running up to the
    // final `);`. The regex is static, so it is compiled once.
    static const std::regex form(
        R"re(^\(function \(s\) \{ if \(s(?: && s\.__document === "([^"]*)")?\) )re"
        R"re(s\.__callback\((\d+), (.*)\); \}\)\(window\.__SKIFF__\);$)re");
    std::smatch match;
    // `regex_match` must cover the whole script, so any other script, or the same call wrapped in
    // extra code, gives nullopt.
    if (!std::regex_match(script, match, form))
        return std::nullopt;
    CallbackCall call;
    // Group 2 holds only digits, so it can be read as an unsigned number.
    call.id = std::stoull(match[2].str());
    if (match[1].matched)
        call.document = match[1].str();
    call.payload = Json::parse(match[3].str());
    return call;
}

struct PageApi {
    // By default this is the client's plug-ins with "main" and "other" both granted; tests that
    // need another configuration pass their own context.
    explicit PageApi(Builder builder = client_plugins(),
                     StartupContext context = two_window_context())
        : harness(testing::start(std::move(builder), std::move(context))) {}

    // `window` picks which window's label the call comes from. The check is EXPECT, not ASSERT, so
    // an unanswered call is reported and the test goes on.
    headless::Reply call(std::string_view command, const Json& args = Json::object(),
                         std::string_view window = "main") {
        auto reply =
            harness.invoke(window, local_page, Json{{"cmd", command}, {"args", args}}.dump());
        EXPECT_TRUE(reply.answered) << command << " was not answered";
        return reply;
    }

    // The answer of a call expected to succeed.
    Json ok(std::string_view command, const Json& args = Json::object(),
            std::string_view window = "main") {
        // Returns null JSON on failure, so callers that compare or index the result still run and
        // fail their own checks, instead of throwing.
        auto reply = call(command, args, window);
        EXPECT_TRUE(reply.value) << command << " " << args.dump() << ": "
                                 << (reply.value ? "" : reply.value.error().text());
        return reply.value ? *reply.value : Json();
    }

    // The error text of a call expected to fail.
    std::string error(std::string_view command, const Json& args = Json::object(),
                      std::string_view window = "main") {
        auto reply = call(command, args, window);
        EXPECT_FALSE(reply.value) << command << " " << args.dump() << " answered "
                                  << (reply.value ? reply.value->dump() : "");
        // Returns an empty string when the call succeeded, so a caller's `find(...) != npos` check
        // also fails.
        return reply.value ? "" : reply.value.error().text();
    }

    // Scripts run in a window's page since the last look.
    std::vector<std::string> new_scripts(std::string_view window = "main") {
        // `seen` starts at 0 the first time a window is looked at, because `operator[]` inserts
        // it. If 5 scripts exist and 3 were seen, the last 2 are returned and `seen` becomes 5.
        // This relies on a window's script list only growing.
        const auto& all = harness.window(window).scripts;
        auto& seen = seen_scripts[std::string(window)];
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    // Callback calls made in a window's page since the last look.
    std::vector<CallbackCall> callbacks(std::string_view window = "main") {
        std::vector<CallbackCall> calls;
        for (const auto& script : new_scripts(window)) {
            auto call = read_callback_script(script);
            // A script that is not a callback is reported as a failure and left out of the result.
            EXPECT_TRUE(call) << "not a callback: " << script;
            if (call)
                calls.push_back(std::move(*call));
        }
        return calls;
    }

    // Built in the constructor's initializer, before any call can be made.
    headless::Harness harness;
    // Maps a window label to the count of its scripts already returned by `new_scripts`.
    std::map<std::string, std::size_t> seen_scripts;
};

} // namespace skiff::testing
