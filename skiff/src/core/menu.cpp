/*
 * Wraps shared menu and menu-item state in handle types and builds them through
 * AppState::dispatch. Copies of a MenuItem share one MenuItemState, so a change made through one
 * handle is seen through all of them. Creating an item first lets the platform check it, and only
 * an item that passes gets state. create_menu copies the given item handles, so the menu shares
 * their states.
 */
#include "skiff/menu.hpp"

#include "app_state.hpp"

namespace skiff {

MenuItem::MenuItem(std::shared_ptr<detail::MenuItemState> state) : state_(std::move(state)) {}

const std::string& MenuItem::id() const {
    return state_->id;
}
MenuItemKind MenuItem::kind() const {
    return state_->kind;
}
std::string MenuItem::text() const {
    return state_->text;
}
bool MenuItem::is_enabled() const {
    return state_->enabled;
}
bool MenuItem::is_checked() const {
    return state_->checked;
}

// The setters only change the shared state; nothing here passes the change to the platform.
Result<void> MenuItem::set_text(std::string text) const {
    state_->text = std::move(text);
    return {};
}

Result<void> MenuItem::set_enabled(bool enabled) const {
    state_->enabled = enabled;
    return {};
}

Result<void> MenuItem::set_checked(bool checked) const {
    // Only check items carry a mark; a plain item fails with its id in the text.
    if (state_->kind != MenuItemKind::check)
        return fail("menu item `" + state_->id + "` is not a check item");
    state_->checked = checked;
    return {};
}

Menu::Menu(std::shared_ptr<detail::MenuState> state) : state_(std::move(state)) {}

std::span<const MenuItem> Menu::items() const {
    return state_->items;
}

namespace {

Result<MenuItem> create_item(const AppHandle& app, detail::MenuItemState item) {
    auto& state = *app.state();
    // The item is moved into the lambda, so the state built on success is the one the platform
    // checked.
    return state.dispatch([&state, item = std::move(item)]() mutable -> Result<MenuItem> {
        if (auto checked = state.platform->check_menu_item(item); !checked)
            return std::unexpected(checked.error());
        return MenuItem(std::make_shared<detail::MenuItemState>(std::move(item)));
    });
}

} // namespace

Result<MenuItem> create_menu_item(const AppHandle& app, std::string id, std::string label,
                                  bool enabled, std::optional<std::string> accelerator) {
    return create_item(app, {.id = std::move(id),
                             .kind = MenuItemKind::plain,
                             .text = std::move(label),
                             .enabled = enabled,
                             .checked = false,
                             .accelerator = std::move(accelerator)});
}

Result<MenuItem> create_check_menu_item(const AppHandle& app, std::string id, std::string label,
                                        bool enabled, bool checked,
                                        std::optional<std::string> accelerator) {
    return create_item(app, {.id = std::move(id),
                             .kind = MenuItemKind::check,
                             .text = std::move(label),
                             .enabled = enabled,
                             .checked = checked,
                             .accelerator = std::move(accelerator)});
}

Result<Menu> create_menu(const AppHandle& app, std::span<const MenuItem> items) {
    // The lambda captures `items` by reference, so the span must stay valid until dispatch has run
    // it.
    return app.state()->dispatch([&]() -> Result<Menu> {
        auto menu = std::make_shared<detail::MenuState>();
        // An empty span gives a menu with no items.
        menu->items.assign(items.begin(), items.end());
        return Menu(std::move(menu));
    });
}

} // namespace skiff
