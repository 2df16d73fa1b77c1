/*
 * Turns a page's [rid, kind] pair into a MenuRef and looks it up in the calling window's resource
 * table. read_menu_ref comes first and only checks the shape of the pair. menu_of then accepts
 * only the kind "Menu". menu_item_of accepts only an item kind, and it also checks that kind
 * against the item it finds.
 */
#include "menu_refs.hpp"

#include "args.hpp"

#include <fmt/core.h>

namespace skiff::detail::commands {

std::string_view kind_name(const MenuItemResource& item) {
    // Any item kind other than check reports "MenuItem", so a page that sends "Check" for a plain
    // item is refused by menu_item_of.
    return item.item.kind() == MenuItemKind::check ? "Check" : "MenuItem";
}

Result<MenuRef> read_menu_ref(const Json& value) {
    if (!value.is_array() || value.size() != 2 || !value[1].is_string())
        return fail("expected a menu reference [rid, kind]");
    auto rid = as_integer(value[0]);
    // Negative ids are refused here, before the cast to the unsigned Rid, where -1 would become
    // the largest id.
    if (!rid || *rid < 0)
        return fail("expected a menu reference [rid, kind]");
    return MenuRef{static_cast<Rid>(*rid), value[1].get<std::string>()};
}

Result<std::shared_ptr<MenuResource>> menu_of(const ResourceTable& resources, const MenuRef& ref,
                                              std::string_view owner) {
    if (ref.kind != "Menu")
        return fail(fmt::format("expected a menu, not a `{}`", ref.kind));
    return resources.get<MenuResource>(ref.rid, owner);
}

Result<std::shared_ptr<MenuItemResource>> menu_item_of(const ResourceTable& resources,
                                                       const MenuRef& ref, std::string_view owner) {
    if (ref.kind == "Menu")
        return fail("menus inside menus are not supported on this platform");
    auto item = resources.get<MenuItemResource>(ref.rid, owner);
    if (!item)
        return item;
    // The table lookup checks only the C++ type, so this compares the item's own kind with the
    // page's: [5, "Check"] naming a plain item fails.
    if (kind_name(**item) != ref.kind)
        return fail(fmt::format("resource id {} is a `{}`, not a `{}`", ref.rid, kind_name(**item),
                                ref.kind));
    return item;
}

} // namespace skiff::detail::commands
