/*
 * Declares one factory per shell command group, each returning its group as a shared Plugin. The
 * image, menu, resources and tray factories take a shared ResourceTable, so the caller can hand
 * all four the same table.
 */
#pragma once

// The factories of the shell's own command groups; groups.cpp puts them together.

#include "resource_table.hpp"
#include "skiff/plugin.hpp"

#include <memory>

namespace skiff::detail::commands {

std::shared_ptr<Plugin> make_app_group();
std::shared_ptr<Plugin> make_event_group();
std::shared_ptr<Plugin> make_image_group(std::shared_ptr<ResourceTable> resources);
std::shared_ptr<Plugin> make_menu_group(std::shared_ptr<ResourceTable> resources);
std::shared_ptr<Plugin> make_path_group();
std::shared_ptr<Plugin> make_resources_group(std::shared_ptr<ResourceTable> resources);
std::shared_ptr<Plugin> make_tray_group(std::shared_ptr<ResourceTable> resources);
std::shared_ptr<Plugin> make_webview_group();
std::shared_ptr<Plugin> make_window_group();

} // namespace skiff::detail::commands
