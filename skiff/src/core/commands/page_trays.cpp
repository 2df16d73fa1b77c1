/*
 * Creates, re-shows and removes the tray icons that pages own, and routes native tray events back
 * to page callbacks. add_page_tray builds the backend from the spec, fills a TrayResource and its
 * shared TrayIconState, and puts that state in app.trays. The event closures hold only weak
 * pointers, so events for a tray or table that is gone do nothing. refresh_page_tray rebuilds or
 * drops the backend from the current spec. remove_page_tray, reached through release_resource,
 * takes the state out of app.trays.
 */
#include "page_trays.hpp"

#include <algorithm>

namespace skiff::detail::commands {
namespace {

std::string_view button_name(MouseButton button) {
    switch (button) {
    case MouseButton::left:
        return "Left";
    case MouseButton::right:
        return "Right";
    case MouseButton::middle:
        return "Middle";
    }
    // Reached only for a value outside the three enumerators; such a value is reported as "Left".
    return "Left";
}

Json tray_event_json(const TrayIconEvent& event, std::string_view page_id) {
    Json json{{"id", page_id},
              {"position", {{"x", event.position.x}, {"y", event.position.y}}},
              {"rect",
               {{"position", {{"x", event.rect.position.x}, {"y", event.rect.position.y}}},
                {"size", {{"width", event.rect.size.width}, {"height", event.rect.size.height}}}}}};
    // Example: a right-button release gives type "Click", button "Right" and buttonState "Up". Any
    // kind other than Click, Enter and Move becomes "Leave".
    std::visit(
        [&](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, tray_event::Click>) {
                json["type"] = "Click";
                json["button"] = button_name(kind.button);
                json["buttonState"] = kind.state == MouseButtonState::down ? "Down" : "Up";
            } else if constexpr (std::is_same_v<Kind, tray_event::Enter>) {
                json["type"] = "Enter";
            } else if constexpr (std::is_same_v<Kind, tray_event::Move>) {
                json["type"] = "Move";
            } else {
                json["type"] = "Leave";
            }
        },
        event.kind);
    return json;
}

// A choice in the tray's own menu goes to the handler of the page's item.
void deliver_menu_choice(const AppHandle& app, const ResourceTable& resources,
                         const TrayResource& tray, const MenuEvent& event) {
    if (!tray.spec.menu)
        return;
    const auto items = tray.spec.menu->items();
    // Only ids in this tray's own menu are considered, so a choice made in another menu is ignored
    // here.
    if (std::ranges::none_of(items, [&](const MenuItem& item) { return item.id() == event.id; }))
        return;
    // Scans the owner's items for the one whose native id matches the event. The first one that
    // has a handler receives {"id": page_id}, and no later match is called.
    for (const auto& [rid, item] : resources.all<MenuItemResource>(tray.owner))
        if (item->item.id() == event.id && item->handler) {
            call_back(app, *item->handler, {{"id", item->page_id}});
            return;
        }
}

} // namespace

Result<std::shared_ptr<TrayResource>> add_page_tray(AppState& app,
                                                    std::weak_ptr<ResourceTable> resources,
                                                    std::string owner, std::string native_id,
                                                    std::string page_id, TrayIconSpec spec,
                                                    std::optional<PageCallback> handler) {
    // The native id overrides any id the spec carried, so the platform sees the shell's id and
    // never the page's.
    spec.id = native_id;
    auto backend = app.platform->create_tray(spec);
    // On failure nothing has been registered yet, so no state is left in app.trays.
    if (!backend)
        return std::unexpected(backend.error());

    auto tray = std::make_shared<TrayResource>();
    tray->spec = std::move(spec);
    tray->owner = std::move(owner);
    tray->page_id = std::move(page_id);
    tray->handler = std::move(handler);
    tray->state = std::make_shared<TrayIconState>();
    tray->state->app = app.weak_from_this();
    tray->state->id = std::move(native_id);
    tray->state->backend = std::move(*backend);

    // The closures live in the state that app.trays holds. Capturing the tray strongly would form
    // the loop tray, state, closure, tray, and the tray would never be freed.
    std::weak_ptr<TrayResource> weak = tray;
    tray->state->on_tray_icon_event = [weak](const TrayIcon& icon, const TrayIconEvent& event) {
        auto tray = weak.lock();
        if (tray && tray->handler)
            call_back(icon.app_handle(), *tray->handler, tray_event_json(event, tray->page_id));
    };
    tray->state->on_menu_event = [weak, resources](const AppHandle& app, const MenuEvent& event) {
        auto tray = weak.lock();
        auto table = resources.lock();
        if (tray && table)
            deliver_menu_choice(app, *table, *tray, event);
    };
    app.trays.push_back(tray->state);
    return tray;
}

Result<void> refresh_page_tray(AppState& app, TrayResource& tray) {
    // Hiding drops only the backend and keeps the state in app.trays. Showing again builds a fresh
    // backend from the spec.
    if (!tray.visible) {
        tray.state->backend.reset();
        return {};
    }
    auto backend = app.platform->create_tray(tray.spec);
    if (!backend)
        return std::unexpected(backend.error());
    // The old backend is replaced only after the new one exists, so on failure the icon on screen
    // stays as it was.
    tray.state->backend = std::move(*backend);
    return {};
}

void remove_page_tray(AppState& app, TrayResource& tray) {
    // Erasing by the shared pointer removes only this icon's state from the list.
    std::erase(app.trays, tray.state);
    tray.state->backend.reset();
}

void release_resource(AppState& app, const Resource& resource) {
    // Only tray icons need extra work when closed; the other resource kinds need nothing here.
    if (const auto* tray = std::get_if<std::shared_ptr<TrayResource>>(&resource))
        remove_page_tray(app, **tray);
}

} // namespace skiff::detail::commands
