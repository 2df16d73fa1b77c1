// Menus and menu items as resources. Pages attach their menus to their own tray icons; this
// platform has no menu bars and no context-menu pop-ups, and says so.

#include "args.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "menu_refs.hpp"
#include "skiff/plugins/global_shortcut.hpp"

#include <fmt/core.h>

namespace skiff::detail::commands {
namespace {

// Every resource this group adds or looks up is filed under the calling window's label, so the
// same label must be passed to both `add` and the lookups.
const std::string& owner_of(const Invocation& invocation) {
    return invocation.caller().window_label;
}

// Reads the `rid` and `kind` of the menu or item a command acts on; `menu_of` and `menu_item_of`
// then resolve that pair against the table.
Result<MenuRef> self_arg(const Invocation& invocation) {
    SKIFF_TRY(rid, id_arg(invocation, "rid"));
    SKIFF_TRY(kind, invocation.string_arg("kind"));
    return MenuRef{*rid, std::move(*kind)};
}

// One bad element fails the whole list, and errors are reported under `key`; an empty array gives
// an empty list.
Result<std::vector<MenuRef>> refs_arg(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(value, invocation.json_arg(key));
    if (!value->is_array())
        return std::unexpected(arg_error(invocation, key, "expected an array of [rid, kind]"));
    std::vector<MenuRef> refs;
    for (const auto& element : *value) {
        SKIFF_TRY(ref, within(invocation, key, read_menu_ref(element)));
        refs.push_back(std::move(*ref));
    }
    return refs;
}

// Checks the text against the global-shortcut grammar but keeps the text as given, not the parsed
// form. No text passes through as no accelerator.
Result<std::optional<std::string>> accelerator_of(std::optional<std::string> text) {
    if (text) {
        auto parsed = global_shortcut::Shortcut::parse(*text);
        if (!parsed)
            return std::unexpected(parsed.error());
    }
    return text;
}

// An absent `handler` gives no callback; a given one is read by `read_page_callback`.
Result<std::optional<PageCallback>> optional_handler(const Invocation& invocation) {
    SKIFF_TRY(given, optional_arg(invocation, "handler"));
    if (!*given)
        return std::nullopt;
    return read_page_callback(invocation);
}

// A command group over menus and items kept in the shared resource table. Item identity is the
// item's `state()`, so the same item can sit in several menus and is still found as one resource.
class MenuGroup final : public CommandGroup {
  public:
    explicit MenuGroup(std::shared_ptr<ResourceTable> resources)
        : CommandGroup("menu"), resources_(std::move(resources)) {
        // The command table is built by member functions that capture `this`, so it is set once
        // the members exist.
        set_commands(table());
    }

  private:
    // Binds a member-function pointer to this group; `answer_with` turns its `Result<Json>` into
    // the page's answer.
    template <class Method>
    CommandEntry entry(std::string_view name, Method method) {
        return {name, answer_with([this, method](const AppHandle& app, const Invocation& i) {
                    return (this->*method)(app, i);
                })};
    }

    // Every call fails with `text`, whatever its arguments.
    static CommandEntry refusal(std::string_view name, std::string_view text) {
        return {name, answer_with([text](const AppHandle&, const Invocation&) -> Result<Json> {
                    return fail(std::string(text));
                })};
    }

    std::vector<CommandEntry> table() {
        return {
            entry("new", &MenuGroup::make),
            entry("append", &MenuGroup::append),
            entry("prepend", &MenuGroup::prepend),
            entry("insert", &MenuGroup::insert),
            entry("remove", &MenuGroup::remove),
            entry("remove_at", &MenuGroup::remove_at),
            entry("items", &MenuGroup::items),
            entry("get", &MenuGroup::get),
            entry("text", &MenuGroup::text),
            entry("set_text", &MenuGroup::set_text),
            entry("is_enabled", &MenuGroup::is_enabled),
            entry("set_enabled", &MenuGroup::set_enabled),
            entry("is_checked", &MenuGroup::is_checked),
            entry("set_checked", &MenuGroup::set_checked),
            entry("set_accelerator", &MenuGroup::set_accelerator),
            refusal("set_icon", "menu items with icons are not supported on this platform"),
            refusal("popup", "context menus are not supported on this platform"),
            refusal("create_default", "there are no menu bars on this platform: no default menu"),
            refusal("set_as_app_menu", "there are no menu bars on this platform"),
            refusal("set_as_window_menu", "there are no menu bars on this platform"),
            refusal("set_as_windows_menu_for_nsapp",
                    "set_as_windows_menu_for_nsapp is for macOS only"),
            refusal("set_as_help_menu_for_nsapp", "set_as_help_menu_for_nsapp is for macOS only"),
        };
    }

    // {kind, options: {id, text, enabled, checked, accelerator, items}, handler} -> [rid, id]
    Result<Json> make(const AppHandle& app, const Invocation& invocation) {
        // Argument errors here return before `next_serial_` moves on.
        SKIFF_TRY(kind, invocation.string_arg("kind"));
        SKIFF_TRY(options, options_arg(invocation, "options"));
        SKIFF_TRY(page_id, within(invocation, "options", string_field(*options, "id")));
        SKIFF_TRY(handler, optional_handler(invocation));
        // The native id is unique within this group whatever the page asks for. For example, the
        // first call with `options.id` set to "quit" gets native id "skiff-page-menu-1" but
        // answers with "quit"; without `options.id`, the answer is "skiff-page-menu-1". Every call
        // that reaches this line uses up a serial, even one that fails below.
        const auto native_id = fmt::format("skiff-page-menu-{}", next_serial_++);
        const auto id = page_id->value_or(native_id);

        if (*kind == "Menu") {
            std::vector<MenuItem> members;
            // A null `items` counts as absent and gives an empty menu.
            if (options->contains("items") && !options->at("items").is_null()) {
                SKIFF_TRY(refs, within(invocation, "options", items_field(*options)));
                // Each listed item must be a resource of the calling window; one that is not fails
                // the call before any menu is made.
                SKIFF_TRY(found, items_of(*refs, owner_of(invocation)));
                members = std::move(*found);
            }
            SKIFF_TRY(menu, create_menu(app, members));
            SKIFF_TRY(rid, resources_->add(owner_of(invocation),
                                           std::make_shared<MenuResource>(std::move(*menu), id)));
            return Json::array({*rid, id});
        }
        // Only plain items and check items are built; any other kind fails. The serial taken above
        // is not reused.
        if (*kind != "MenuItem" && *kind != "Check")
            return fail(
                fmt::format("menu entries of kind `{}` are not supported on this platform", *kind));

        SKIFF_TRY(text, within(invocation, "options", string_field(*options, "text")));
        SKIFF_TRY(enabled, within(invocation, "options", bool_field(*options, "enabled")));
        SKIFF_TRY(checked, within(invocation, "options", bool_field(*options, "checked")));
        SKIFF_TRY(accelerator_text,
                  within(invocation, "options", string_field(*options, "accelerator")));
        SKIFF_TRY(accelerator, within(invocation, "options", accelerator_of(*accelerator_text)));
        // Defaults when a field is absent: empty text, enabled, unchecked. `checked` is read but
        // only a check item uses it.
        auto item = *kind == "Check"
                        ? create_check_menu_item(app, native_id, text->value_or(""),
                                                 enabled->value_or(true), checked->value_or(false),
                                                 *accelerator)
                        : create_menu_item(app, native_id, text->value_or(""),
                                           enabled->value_or(true), *accelerator);
        if (!item)
            return std::unexpected(item.error());
        // The handler, if any, is kept with the item's resource.
        SKIFF_TRY(rid, resources_->add(owner_of(invocation),
                                       std::make_shared<MenuItemResource>(std::move(*item), id,
                                                                          std::move(*handler))));
        return Json::array({*rid, id});
    }

    // Errors carry no key here; the caller wraps them with `within` under "options".
    static Result<std::vector<MenuRef>> items_field(const Json& options) {
        const auto& value = options.at("items");
        if (!value.is_array())
            return fail("`items`: expected an array of [rid, kind]");
        std::vector<MenuRef> refs;
        for (const auto& element : value) {
            SKIFF_TRY(ref, read_menu_ref(element));
            refs.push_back(std::move(*ref));
        }
        return refs;
    }

    // All refs are resolved before the caller changes anything, so one bad ref leaves the menu as
    // it was.
    Result<std::vector<MenuItem>> items_of(const std::vector<MenuRef>& refs,
                                           std::string_view owner) const {
        std::vector<MenuItem> items;
        for (const auto& ref : refs) {
            SKIFF_TRY(item, menu_item_of(*resources_, ref, owner));
            items.push_back((*item)->item);
        }
        return items;
    }

    Result<std::shared_ptr<MenuResource>> menu_arg(const Invocation& invocation) const {
        SKIFF_TRY(ref, self_arg(invocation));
        return menu_of(*resources_, *ref, owner_of(invocation));
    }

    Result<std::shared_ptr<MenuItemResource>> item_arg(const Invocation& invocation) const {
        SKIFF_TRY(ref, self_arg(invocation));
        return menu_item_of(*resources_, *ref, owner_of(invocation));
    }

    // [rid, kind, id] of an item of a menu. An item whose resource the page closed gets a new id.
    Result<Json> describe(const MenuItem& item, std::string_view owner) {
        for (const auto& [rid, resource] : resources_->all<MenuItemResource>(owner))
            if (resource->item.state() == item.state())
                return Json::array({rid, kind_name(*resource), resource->page_id});
        auto resource = std::make_shared<MenuItemResource>(item, item.id(), std::nullopt);
        SKIFF_TRY(rid, resources_->add(std::string(owner), resource));
        return Json::array({*rid, kind_name(*resource), resource->page_id});
    }

    // No position means the end. A position equal to the size also appends. For example, in a menu
    // of 3 items, position 3 appends and position 4 fails.
    Result<Json> insert_at(const Invocation& invocation, std::optional<std::size_t> position) {
        SKIFF_TRY(menu, menu_arg(invocation));
        SKIFF_TRY(refs, refs_arg(invocation, "items"));
        SKIFF_TRY(items, items_of(*refs, owner_of(invocation)));
        auto& members = (*menu)->menu.state()->items;
        auto at = position.value_or(members.size());
        if (at > members.size())
            return std::unexpected(
                arg_error(invocation, "position",
                          fmt::format("position {} is past the end of a menu of {} items", at,
                                      members.size())));
        // The new items keep the order in which the page listed them.
        members.insert(members.begin() + static_cast<std::ptrdiff_t>(at), items->begin(),
                       items->end());
        return nullptr;
    }

    Result<Json> append(const AppHandle&, const Invocation& invocation) {
        return insert_at(invocation, std::nullopt);
    }

    Result<Json> prepend(const AppHandle&, const Invocation& invocation) {
        return insert_at(invocation, 0);
    }

    Result<Json> insert(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(position, id_arg(invocation, "position"));
        return insert_at(invocation, static_cast<std::size_t>(*position));
    }

    // Only the first occurrence of the item is taken out. Its resource stays in the table, so the
    // page can still use it or put it back.
    Result<Json> remove(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(menu, menu_arg(invocation));
        SKIFF_TRY(value, invocation.json_arg("item"));
        SKIFF_TRY(ref, within(invocation, "item", read_menu_ref(*value)));
        SKIFF_TRY(item, menu_item_of(*resources_, *ref, owner_of(invocation)));
        auto& members = (*menu)->menu.state()->items;
        auto found = std::ranges::find_if(members, [&](const MenuItem& member) {
            return member.state() == (*item)->item.state();
        });
        if (found == members.end())
            return fail(fmt::format("menu item {} is not in the menu", ref->rid));
        members.erase(found);
        return nullptr;
    }

    // Removes the item at `position` and answers it, or null past the end.
    Result<Json> remove_at(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(menu, menu_arg(invocation));
        SKIFF_TRY(position, id_arg(invocation, "position"));
        auto& members = (*menu)->menu.state()->items;
        if (*position >= members.size())
            return nullptr;
        // Copied before erasing, because `erase` invalidates references into `members`.
        auto removed = members[*position];
        members.erase(members.begin() + static_cast<std::ptrdiff_t>(*position));
        // If the item still has a resource, its old rid comes back; otherwise `describe` adds a
        // new one.
        return describe(removed, owner_of(invocation));
    }

    Result<Json> items(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(menu, menu_arg(invocation));
        Json list = Json::array();
        for (const auto& item : (*menu)->menu.items()) {
            SKIFF_TRY(described, describe(item, owner_of(invocation)));
            list.push_back(std::move(*described));
        }
        return list;
    }

    // The item of the menu whose id is `id`, or null.
    Result<Json> get(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(menu, menu_arg(invocation));
        SKIFF_TRY(id, invocation.string_arg("id"));
        for (const auto& item : (*menu)->menu.items()) {
            SKIFF_TRY(described, describe(item, owner_of(invocation)));
            if ((*described)[2] == *id)
                return *described;
        }
        return nullptr;
    }

    Result<Json> text(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(item, item_arg(invocation));
        return (*item)->item.text();
    }

    Result<Json> set_text(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(item, item_arg(invocation));
        SKIFF_TRY(text, invocation.string_arg("text"));
        SKIFF_TRY(done, (*item)->item.set_text(std::move(*text)));
        return nullptr;
    }

    Result<Json> is_enabled(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(item, item_arg(invocation));
        return (*item)->item.is_enabled();
    }

    Result<Json> set_enabled(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(item, item_arg(invocation));
        SKIFF_TRY(enabled, invocation.bool_arg("enabled"));
        SKIFF_TRY(done, (*item)->item.set_enabled(*enabled));
        return nullptr;
    }

    // A plain item is refused here rather than answered false.
    Result<Json> is_checked(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(item, item_arg(invocation));
        if ((*item)->item.kind() != MenuItemKind::check)
            return fail("only a check item has a check mark");
        return (*item)->item.is_checked();
    }

    Result<Json> set_checked(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(item, item_arg(invocation));
        SKIFF_TRY(checked, invocation.bool_arg("checked"));
        SKIFF_TRY(done, (*item)->item.set_checked(*checked));
        return nullptr;
    }

    // Kept with the item; tray menus on this platform show no accelerators.
    Result<Json> set_accelerator(const AppHandle&, const Invocation& invocation) {
        SKIFF_TRY(item, item_arg(invocation));
        SKIFF_TRY(text, optional_string_arg(invocation, "accelerator"));
        SKIFF_TRY(accelerator, within(invocation, "accelerator", accelerator_of(*text)));
        (*item)->item.state()->accelerator = std::move(*accelerator);
        return nullptr;
    }

    // Shared with the other groups made in `make_core_command_groups`.
    std::shared_ptr<ResourceTable> resources_;
    // Counts per group instance, from 1, for the native ids of `make`.
    std::uint64_t next_serial_ = 1;
};

} // namespace

// The caller passes the table it shares with the tray group, so tray icons can find these menus.
std::shared_ptr<Plugin> make_menu_group(std::shared_ptr<ResourceTable> resources) {
    return std::make_shared<MenuGroup>(std::move(resources));
}

} // namespace skiff::detail::commands
