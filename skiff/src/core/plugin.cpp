/*
 * Supplies the default plug-in hooks: setup succeeds, every command is declined, and page-load and
 * exit do nothing.
 */
#include "skiff/plugin.hpp"

namespace skiff {

Result<void> Plugin::setup(const AppHandle&) {
    return {};
}

bool Plugin::handle_command(const AppHandle&, std::string_view, Invocation&,
                            std::span<const acl::CommandGrant>) {
    return false;
}

void Plugin::on_page_load(const WebviewWindow&, const PageLoadInfo&) {}

void Plugin::on_exit(const AppHandle&) {}

} // namespace skiff
