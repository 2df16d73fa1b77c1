// Tray icons that pages make, as resources. The title, the template flag and the temporary folder
// have no meaning for this platform's tray: they are accepted and change nothing on screen.

#include "args.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "menu_refs.hpp"
#include "page_trays.hpp"

#include <fmt/core.h>

namespace skiff::detail::commands {
namespace {

// Every resource a tray command reads or creates is owned by the calling window's label.
const std::string& owner_of(const Invocation& invocation) {
    return invocation.caller().window_label;
}

class TrayGroup final : public CommandGroup {
  public:
    explicit TrayGroup(std::shared_ptr<ResourceTable> resources)
        : CommandGroup("tray"), resources_(std::move(resources)) {
        // The table is installed after construction because its entries capture this.
        set_commands(table());
    }

  private:
    // Turns a member function into a command body that receives the app's state and the
    // invocation.
    template <class Method>
    CommandEntry entry(std::string_view name, Method method) {
        return {name, answer_with([this, method](const AppHandle& app, const Invocation& i) {
                    return (this->*method)(*app.state(), i);
                })};
    }

    std::vector<CommandEntry> table() {
        return {
            entry("new", &TrayGroup::make),
            entry("get_by_id", &TrayGroup::get_by_id),
            entry("remove_by_id", &TrayGroup::remove_by_id),
            entry("set_icon", &TrayGroup::set_icon),
            entry("set_menu", &TrayGroup::set_menu),
            entry("set_tooltip", &TrayGroup::set_tooltip),
            entry("set_title", &TrayGroup::set_title),
            entry("set_visible", &TrayGroup::set_visible),
            entry("set_temp_dir_path", &TrayGroup::set_temp_dir_path),
            entry("set_icon_as_template", &TrayGroup::set_icon_as_template),
            entry("set_show_menu_on_left_click", &TrayGroup::set_show_menu_on_left_click),
        };
    }

    // Limits tray icons to 512 pixels on each side; the reason is given in icon_of.
    static constexpr std::uint32_t max_icon_side = 512;

    // Null means no icon. Otherwise the value must be the id of one of the caller's images.
    // Example: a 600 x 100 image is refused because 600 exceeds 512.
    Result<std::optional<Image>> icon_of(const Json& value, std::string_view owner) const {
        if (value.is_null())
            return std::nullopt;
        auto rid = as_integer(value);
        if (!rid || *rid < 0)
            return fail("expected the id of an image");
        SKIFF_TRY(image, resources_->get<ImageResource>(static_cast<Rid>(*rid), owner));
        // The tray copies the icon and scales it on the event loop at every redraw: a page's
        // huge image would hold the loop each time.
        const auto& icon = (*image)->image;
        if (icon.width > max_icon_side || icon.height > max_icon_side)
            return fail(fmt::format("a tray icon is at most {} x {} pixels, not {} x {}",
                                    max_icon_side, max_icon_side, icon.width, icon.height));
        return icon;
    }

    // Null means no menu. Otherwise the value must be a [rid, "Menu"] reference, and the menu
    // value is taken from that resource.
    Result<std::optional<Menu>> menu_of_value(const Json& value, std::string_view owner) const {
        if (value.is_null())
            return std::nullopt;
        SKIFF_TRY(ref, read_menu_ref(value));
        SKIFF_TRY(menu, menu_of(*resources_, *ref, owner));
        return (*menu)->menu;
    }

    // A missing key reads as one shared static null, which icon_of and menu_of_value treat as
    // none.
    static const Json& member_or_null(const Json& object, std::string_view key) {
        static const Json null;
        auto found = object.find(key);
        return found == object.end() ? null : *found;
    }

    // {options: {id, icon, menu, tooltip, title, showMenuOnLeftClick, ...}, handler} -> [rid, id]
    Result<Json> make(AppState& app, const Invocation& invocation) {
        // Every option is checked before anything is created, so a bad field leaves no icon
        // behind.
        SKIFF_TRY(options, options_arg(invocation, "options"));
        SKIFF_TRY(page_id, within(invocation, "options", string_field(*options, "id")));
        SKIFF_TRY(tooltip, within(invocation, "options", string_field(*options, "tooltip")));
        SKIFF_TRY(title, within(invocation, "options", string_field(*options, "title")));
        SKIFF_TRY(on_left,
                  within(invocation, "options", bool_field(*options, "showMenuOnLeftClick")));
        SKIFF_TRY(icon, within(invocation, "options",
                               icon_of(member_or_null(*options, "icon"), owner_of(invocation))));
        SKIFF_TRY(menu,
                  within(invocation, "options",
                         menu_of_value(member_or_null(*options, "menu"), owner_of(invocation))));
        std::optional<PageCallback> handler;
        // The handler is optional. When present, read_page_callback parses it together with the
        // call's document token.
        SKIFF_TRY(given, optional_arg(invocation, "handler"));
        if (*given) {
            SKIFF_TRY(callback, read_page_callback(invocation));
            handler = std::move(*callback);
        }

        // The serial is used even when the id check below then refuses the call, so native ids
        // never repeat within this group. Example: the third call gets "skiff-page-tray-3".
        const auto native_id = fmt::format("skiff-page-tray-{}", next_serial_++);
        // Without a page id, the native id also serves as the page's id.
        const auto id = page_id->value_or(native_id);
        // Page ids need be unique only within one window, so two windows may both use the same id.
        if (find_by_page_id(id, owner_of(invocation)))
            return std::unexpected(
                arg_error(invocation, "options", fmt::format("tray icon id `{}` is in use", id)));

        // The quota is checked before the native icon is created, so a full table is refused
        // before any icon appears.
        SKIFF_TRY(room, resources_->has_room(owner_of(invocation)));
        TrayIconSpec spec;
        spec.tooltip = std::move(*tooltip);
        spec.icon = std::move(*icon);
        spec.menu = std::move(*menu);
        spec.show_menu_on_left_click = on_left->value_or(true);
        SKIFF_TRY(tray, add_page_tray(app, resources_, owner_of(invocation), native_id, id,
                                      std::move(spec), std::move(handler)));
        (*tray)->title = std::move(*title);
        SKIFF_TRY(rid, resources_->add(owner_of(invocation), *tray));
        // Answers [rid, id], for example [12, "skiff-page-tray-3"].
        return Json::array({*rid, id});
    }

    std::optional<std::pair<Rid, std::shared_ptr<TrayResource>>>
    find_by_page_id(std::string_view id, std::string_view owner) const {
        for (auto& found : resources_->all<TrayResource>(owner))
            if (found.second->page_id == id)
                return found;
        return std::nullopt;
    }

    // Reads "rid" and fetches that tray from the caller's own resources.
    Result<std::shared_ptr<TrayResource>> tray_arg(const Invocation& invocation) const {
        SKIFF_TRY(rid, id_arg(invocation, "rid"));
        return resources_->get<TrayResource>(*rid, owner_of(invocation));
    }

    // The rid of the page's icon with id `id`, or null.
    Result<Json> get_by_id(AppState&, const Invocation& invocation) {
        SKIFF_TRY(id, invocation.string_arg("id"));
        // Answers the rid as a number when a tray has that id, and null otherwise.
        if (auto found = find_by_page_id(*id, owner_of(invocation)))
            return found->first;
        return nullptr;
    }

    Result<Json> remove_by_id(AppState& app, const Invocation& invocation) {
        SKIFF_TRY(id, invocation.string_arg("id"));
        auto found = find_by_page_id(*id, owner_of(invocation));
        if (!found)
            return fail(fmt::format("tray icon `{}` not found", *id));
        // take removes the entry from the table, and release_resource then takes the icon out of
        // the tray and out of app.trays.
        SKIFF_TRY(taken, resources_->take(found->first, owner_of(invocation)));
        release_resource(app, *taken);
        return nullptr;
    }

    // Applies `change` to the icon's spec and shows it anew; on failure the icon keeps its spec.
    template <class Change>
    Result<Json> change_spec(AppState& app, TrayResource& tray, Change change) {
        // The spec is copied before the change so it can be put back.
        auto before = tray.spec;
        change(tray.spec);
        // When the icon is hidden, refresh only drops the backend and succeeds, so the new spec is
        // kept and shown once the icon becomes visible. On failure the old spec is restored, and
        // since the old backend stays, the spec matches the screen again.
        if (auto shown = refresh_page_tray(app, tray); !shown) {
            tray.spec = std::move(before);
            return std::unexpected(shown.error());
        }
        return nullptr;
    }

    Result<Json> set_icon(AppState& app, const Invocation& invocation) {
        SKIFF_TRY(tray, tray_arg(invocation));
        SKIFF_TRY(value, optional_arg(invocation, "icon"));
        // An absent "icon" is treated as null, which clears the icon.
        SKIFF_TRY(icon, within(invocation, "icon",
                               icon_of(*value ? **value : Json(), owner_of(invocation))));
        return change_spec(app, **tray, [&](TrayIconSpec& spec) { spec.icon = std::move(*icon); });
    }

    Result<Json> set_menu(AppState& app, const Invocation& invocation) {
        SKIFF_TRY(tray, tray_arg(invocation));
        SKIFF_TRY(value, optional_arg(invocation, "menu"));
        // An absent "menu" is treated as null, which removes the menu.
        SKIFF_TRY(menu, within(invocation, "menu",
                               menu_of_value(*value ? **value : Json(), owner_of(invocation))));
        return change_spec(app, **tray, [&](TrayIconSpec& spec) { spec.menu = std::move(*menu); });
    }

    Result<Json> set_tooltip(AppState& app, const Invocation& invocation) {
        SKIFF_TRY(tray, tray_arg(invocation));
        SKIFF_TRY(tooltip, optional_string_arg(invocation, "tooltip"));
        // An absent tooltip clears it.
        return change_spec(app, **tray,
                           [&](TrayIconSpec& spec) { spec.tooltip = std::move(*tooltip); });
    }

    Result<Json> set_show_menu_on_left_click(AppState& app, const Invocation& invocation) {
        SKIFF_TRY(tray, tray_arg(invocation));
        SKIFF_TRY(on_left, invocation.bool_arg("onLeft"));
        return change_spec(app, **tray,
                           [&](TrayIconSpec& spec) { spec.show_menu_on_left_click = *on_left; });
    }

    Result<Json> set_visible(AppState& app, const Invocation& invocation) {
        SKIFF_TRY(tray, tray_arg(invocation));
        SKIFF_TRY(visible, invocation.bool_arg("visible"));
        // An unchanged flag skips the rebuild entirely.
        if ((*tray)->visible == *visible)
            return nullptr;
        (*tray)->visible = *visible;
        // On failure the flag is turned back, so it matches the backend that was kept.
        if (auto shown = refresh_page_tray(app, **tray); !shown) {
            (*tray)->visible = !*visible;
            return std::unexpected(shown.error());
        }
        return nullptr;
    }

    // The title is only stored for the page; nothing is refreshed on screen.
    Result<Json> set_title(AppState&, const Invocation& invocation) {
        SKIFF_TRY(tray, tray_arg(invocation));
        SKIFF_TRY(title, optional_string_arg(invocation, "title"));
        (*tray)->title = std::move(*title);
        return nullptr;
    }

    // Icons reach the tray as pixels, never through files: there is no folder to set.
    Result<Json> set_temp_dir_path(AppState&, const Invocation& invocation) {
        // The rid and path are still checked, so a call naming an unknown tray or a bad path fails
        // although nothing changes.
        SKIFF_TRY(tray, tray_arg(invocation));
        SKIFF_TRY(path, optional_path_arg(invocation, "path"));
        return nullptr;
    }

    // Template icons are a macOS notion.
    Result<Json> set_icon_as_template(AppState&, const Invocation& invocation) {
        // The rid and flag are still checked, so a malformed call fails although nothing changes.
        SKIFF_TRY(tray, tray_arg(invocation));
        SKIFF_TRY(as_template, invocation.bool_arg("asTemplate"));
        return nullptr;
    }

    std::shared_ptr<ResourceTable> resources_;
    // A counter kept by this group, starting at 1, that numbers the native tray ids.
    std::uint64_t next_serial_ = 1;
};

} // namespace

std::shared_ptr<Plugin> make_tray_group(std::shared_ptr<ResourceTable> resources) {
    return std::make_shared<TrayGroup>(std::move(resources));
}

} // namespace skiff::detail::commands
