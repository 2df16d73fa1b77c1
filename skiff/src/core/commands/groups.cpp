#include "groups.hpp"

#include "core_groups.hpp"

namespace skiff::detail {

std::vector<std::shared_ptr<Plugin>> make_core_command_groups() {
    using namespace commands;
    // One table per application: the groups that make or take resources share it.
    auto resources = std::make_shared<ResourceTable>();
    return {
        make_app_group(),           make_event_group(),   make_image_group(resources),
        make_menu_group(resources), make_path_group(),    make_resources_group(resources),
        make_tray_group(resources), make_webview_group(), make_window_group(),
    };
}

} // namespace skiff::detail
