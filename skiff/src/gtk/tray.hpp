#pragma once

// Tray icons and their menus: a GtkStatusIcon in the XEmbed system tray with a GtkMenu.

#include "core/platform.hpp"
#include "skiff/tray.hpp"

#include <memory>

namespace skiff::gtk {

// Whether a menu item can be shown as it is about to be created.
Result<void> check_menu_item(const detail::MenuItemState& item);

// Shows the icon at once; it appears once a tray embeds it. Button presses and releases go to
// `sink` as clicks, chosen menu items as menu events. Must be called on the GTK main thread.
Result<std::unique_ptr<detail::TrayBackend>> create_tray(const TrayIconSpec& spec,
                                                         detail::EventSink& sink);

} // namespace skiff::gtk
