#pragma once

// Tray icons that pages make. Each has an id of the shell's own in the application's tray list,
// so neither its clicks nor its menu choices can pass for those of the program's icon.

#include "app_state.hpp"
#include "resource_table.hpp"

namespace skiff::detail::commands {

// Adds the icon to the application's tray list and shows it as its spec says.
Result<std::shared_ptr<TrayResource>> add_page_tray(AppState& app,
                                                    std::weak_ptr<ResourceTable> resources,
                                                    std::string owner, std::string native_id,
                                                    std::string page_id, TrayIconSpec spec,
                                                    std::optional<PageCallback> handler);

// Shows the icon anew after a change of its spec or visibility; on failure the icon as it was
// stays.
Result<void> refresh_page_tray(AppState& app, TrayResource& tray);

// Removes the icon from the tray and from the application's tray list.
void remove_page_tray(AppState& app, TrayResource& tray);

// What closing a resource of the table takes beyond dropping it.
void release_resource(AppState& app, const Resource& resource);

} // namespace skiff::detail::commands
