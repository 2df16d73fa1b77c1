#pragma once

// How pages name menus and menu items: as [rid, kind] pairs, kind "Menu", "MenuItem" or "Check".

#include "resource_table.hpp"
#include "skiff/invoke.hpp"

#include <string_view>

namespace skiff::detail::commands {

struct MenuRef {
    Rid rid = 0;
    std::string kind;
};

std::string_view kind_name(const MenuItemResource& item);

// [rid, kind]; the error's text is the cause alone.
Result<MenuRef> read_menu_ref(const Json& value);

// The menu that `ref` names, for `owner`.
Result<std::shared_ptr<MenuResource>> menu_of(const ResourceTable& resources, const MenuRef& ref,
                                              std::string_view owner);

// The menu item that `ref` names, for `owner`, checked against the kind the page gave.
Result<std::shared_ptr<MenuItemResource>> menu_item_of(const ResourceTable& resources,
                                                       const MenuRef& ref, std::string_view owner);

} // namespace skiff::detail::commands
