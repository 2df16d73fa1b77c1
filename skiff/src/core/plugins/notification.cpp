/*
 * Turns notification commands from pages into calls on the platform's notification service.
 * `handle_command` builds a table of command names and passes it to `serve`: `notify` and `show`
 * display one notification, `batch` displays several, and the permission queries all report that
 * access is granted. Scheduling, listing, action and channel commands are answered with a fixed
 * error text. Every displayed notification goes through `show`, which takes a title and an
 * optional body from the page's options and hands them to the platform.
 */
#include "skiff/plugins/notification.hpp"

#include "../app_state.hpp"
#include "../commands/args.hpp"
#include "../commands/command_table.hpp"

#include <fmt/core.h>

namespace skiff::notification {
namespace {

using namespace detail::commands;

// Pages may always notify: the desktop's notification service has no permission of its own.
constexpr std::string_view granted = "granted";

// {title, body?}; other members (icon, sound, schedule, ...) are not shown on this platform.
Result<void> show(const AppHandle& app, const Json& options) {
    // A bare string is taken as the title and shown with an empty body.
    if (options.is_string())
        return app.state()->platform->show_notification(options.get<std::string>(), "");
    SKIFF_TRY(title, string_field(options, "title"));
    SKIFF_TRY(body, string_field(options, "body"));
    // A non-object, or an object with no `title`, is refused; a missing `body` becomes the empty
    // string below.
    if (!options.is_object() || !*title)
        return fail("a notification needs a `title`");
    return app.state()->platform->show_notification(**title, body->value_or(""));
}

// Reads the `options` argument and shows it; errors from `show` pass through `within` together
// with the argument name. The page receives null on success.
Result<Json> notify(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(options, invocation.json_arg("options"));
    SKIFF_TRY(shown, within(invocation, "options", show(app, *options)));
    return nullptr;
}

// Shows each entry of the `notifications` array in order. An empty array shows nothing and still
// returns null.
Result<Json> batch(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(list, invocation.json_arg("notifications"));
    if (!list->is_array())
        return std::unexpected(
            arg_error(invocation, "notifications", "expected an array of notifications"));
    // The first entry that fails ends the loop, and entries before it have already been shown.
    for (const auto& options : *list) {
        SKIFF_TRY(shown, within(invocation, "notifications", show(app, options)));
    }
    return nullptr;
}

// Builds a table entry that ignores its arguments and returns a copy of `value` captured when the
// table is built.
CommandEntry answer_value(std::string_view name, Json value) {
    return {name, answer_with([value](const AppHandle&, const Invocation&) -> Result<Json> {
                return value;
            })};
}

// Builds a table entry that always fails with `text`; the view stays valid because each text
// passed in below is a namespace-scope constant.
CommandEntry refusal(std::string_view name, std::string_view text) {
    return {name, answer_with([text](const AppHandle&, const Invocation&) -> Result<Json> {
                return fail(std::string(text));
            })};
}

// Fixed refusal texts shared by related commands, such as `cancel` and `get_pending`.
constexpr std::string_view no_schedule =
    "scheduled notifications are not supported on this platform";
constexpr std::string_view no_list =
    "the notifications on screen cannot be listed or removed on this platform";
constexpr std::string_view no_actions = "notification actions are not supported on this platform";
constexpr std::string_view no_channels = "notification channels are not supported on this platform";

} // namespace

// The command grants are not consulted here, so every listed command is answered the same way
// whatever was granted.
bool NotificationPlugin::handle_command(const AppHandle& app, std::string_view command,
                                        Invocation& invocation,
                                        std::span<const acl::CommandGrant>) {
    // Rebuilt on every call. `show` is a second name for `notify`, and the four permission queries
    // never ask the user anything.
    const CommandEntry table[] = {
        answer_value("is_permission_granted", true),
        answer_value("request_permission", granted),
        answer_value("permission_state", granted),
        answer_value("check_permissions", granted),
        {"notify", answer_with(notify)},
        {"show", answer_with(notify)},
        {"batch", answer_with(batch)},
        refusal("cancel", no_schedule),
        refusal("get_pending", no_schedule),
        refusal("get_active", no_list),
        refusal("remove_active", no_list),
        refusal("register_action_types", no_actions),
        refusal("register_listener", no_actions),
        refusal("create_channel", no_channels),
        refusal("delete_channel", no_channels),
        refusal("list_channels", no_channels),
    };
    // `serve` looks up `command` in the table and reports through its return value whether the
    // name was found and answered.
    return serve(table, command, app, invocation);
}

// Entry point that creates the plug-in, owned by the caller.
std::unique_ptr<Plugin> init() {
    return std::make_unique<NotificationPlugin>();
}

} // namespace skiff::notification
