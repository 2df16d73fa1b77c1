#pragma once

// How the shell's command groups and plug-ins serve their commands: a table from command name to
// body, looked up once per call.

#include "skiff/app.hpp"
#include "skiff/invoke.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::detail::commands {

// A body answers through the invocation, at once or later and from any thread.
using CommandBody = std::function<void(const AppHandle&, Invocation&)>;

struct CommandEntry {
    std::string_view name;
    CommandBody body;
};

// Resolves with the value or rejects with the error's text.
void answer(const Invocation& invocation, Result<Json> result);

// A body that answers at once with what `function(app, invocation)` returns.
template <class F>
CommandBody answer_with(F function) {
    return [function = std::move(function)](const AppHandle& app, Invocation& invocation) {
        answer(invocation, function(app, std::as_const(invocation)));
    };
}

// Runs the entry named `command`; false when the table has none.
bool serve(std::span<const CommandEntry> table, std::string_view command, const AppHandle& app,
           Invocation& invocation);

// A command group of the shell itself ("plugin:window|…"): a name and its table.
class CommandGroup : public Plugin {
  public:
    explicit CommandGroup(std::string name, std::vector<CommandEntry> table = {});

    std::string_view name() const override { return name_; }
    bool handle_command(const AppHandle& app, std::string_view command, Invocation& invocation,
                        std::span<const acl::CommandGrant> grants) override;

  protected:
    // For groups whose bodies call their own members: set once the group is constructed.
    void set_commands(std::vector<CommandEntry> table) { table_ = std::move(table); }

  private:
    std::string name_;
    std::vector<CommandEntry> table_;
};

} // namespace skiff::detail::commands
