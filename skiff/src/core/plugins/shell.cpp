#include "skiff/plugins/shell.hpp"

#include "../commands/args.hpp"
#include "../commands/command_table.hpp"
#include "skiff/process.hpp"

#include <array>
#include <fmt/core.h>

namespace skiff::shell {
namespace {

using namespace detail::commands;

// Addresses that the desktop's handler may open for a page; a file, a script or a program never.
constexpr std::array opened_schemes = {std::string_view("http"), std::string_view("https"),
                                       std::string_view("mailto"), std::string_view("tel")};

// {path, with?}: opens the address with the desktop's handler. The address reaches `xdg-open` as
// one argument of its own, serialised by the URL parser; no shell reads it.
Result<Json> open(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(path, path_arg(invocation, "path"));
    SKIFF_TRY(with, optional_string_arg(invocation, "with"));
    if (*with)
        return std::unexpected(arg_error(
            invocation, "with", "addresses open with the desktop's handler, not a chosen program"));
    auto url = Url::parse(*path);
    if (!url)
        return fail(fmt::format("`{}` is not an address: the shell opens only http, https, mailto "
                                "and tel addresses",
                                *path));
    if (std::ranges::find(opened_schemes, url->scheme()) == opened_schemes.end())
        return fail(fmt::format("the shell opens only http, https, mailto and tel addresses, not "
                                "`{}:` addresses",
                                url->scheme()));
    const std::array args{url->href()};
    SKIFF_TRY(started, launch_process(app, "xdg-open", args));
    return nullptr;
}

} // namespace

bool ShellPlugin::handle_command(const AppHandle& app, std::string_view command,
                                 Invocation& invocation, std::span<const acl::CommandGrant>) {
    const CommandEntry table[] = {{"open", answer_with(open)}};
    return serve(table, command, app, invocation);
}

std::unique_ptr<Plugin> init() {
    return std::make_unique<ShellPlugin>();
}

} // namespace skiff::shell
