/*
 * Runs commands from a table. serve scans the entries in order and calls the first one whose name
 * matches, and answer turns a body's Result into a resolve with the value or a reject with the
 * error's text.
 */
#include "command_table.hpp"

namespace skiff::detail::commands {

void answer(const Invocation& invocation, Result<Json> result) {
    if (result)
        invocation.resolve(std::move(*result));
    else
        invocation.reject(result.error().text());
}

bool serve(std::span<const CommandEntry> table, std::string_view command, const AppHandle& app,
           Invocation& invocation) {
    for (const auto& entry : table)
        if (entry.name == command) {
            entry.body(app, invocation);
            return true;
        }
    return false;
}

CommandGroup::CommandGroup(std::string name, std::vector<CommandEntry> table)
    : name_(std::move(name)), table_(std::move(table)) {}

bool CommandGroup::handle_command(const AppHandle& app, std::string_view command,
                                  Invocation& invocation, std::span<const acl::CommandGrant>) {
    return serve(table_, command, app, invocation);
}

} // namespace skiff::detail::commands
