/*
 * Serves the "app" group's three commands, each of which answers at once: the package's name, its
 * version as text, and the shell's own version taken from a constant.
 */
#include "command_table.hpp"
#include "core_groups.hpp"

namespace skiff::detail::commands {
namespace {

constexpr std::string_view skiff_version = "0.1.0";

} // namespace

std::shared_ptr<Plugin> make_app_group() {
    return std::make_shared<CommandGroup>(
        "app",
        std::vector<CommandEntry>{
            {"name", answer_with([](const AppHandle& app, const Invocation&) -> Result<Json> {
                 return app.package_info().name;
             })},
            {"version", answer_with([](const AppHandle& app, const Invocation&) -> Result<Json> {
                 // The version goes to the page as its text form rather than as a structured
                 // value.
                 return app.package_info().version.to_string();
             })},
            {"skiff_version", answer_with([](const AppHandle&, const Invocation&) -> Result<Json> {
                 return skiff_version;
             })},
        });
}

} // namespace skiff::detail::commands
