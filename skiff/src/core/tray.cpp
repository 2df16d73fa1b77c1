/*
 * Creates tray icons and holds their per-icon state. A `TrayIconBuilder` collects the id, tooltip,
 * icon image, menu and handlers in its spec. `build` asks the platform to create the tray through
 * the app's `dispatch`, and records the resulting state in the app's list. A `TrayIcon` is a
 * shared reference to that state, which points back to the application only weakly.
 */
#include "skiff/tray.hpp"

#include "app_state.hpp"

namespace skiff {

// The handle shares the state, so copies of a `TrayIcon` all refer to one icon.
TrayIcon::TrayIcon(std::shared_ptr<detail::TrayIconState> state) : state_(std::move(state)) {}

const std::string& TrayIcon::id() const {
    return state_->id;
}

AppHandle TrayIcon::app_handle() const {
    // The weak pointer does not keep the application alive; once it has ended this call panics
    // instead of returning a handle.
    auto app = state_->app.lock();
    if (!app)
        panic("the application of tray icon `" + state_->id + "` has ended");
    return app->handle();
}

// Every other spec field keeps its default until a setter changes it.
TrayIconBuilder::TrayIconBuilder(std::string id) {
    spec_.id = std::move(id);
}

TrayIconBuilder& TrayIconBuilder::tooltip(std::string text) {
    spec_.tooltip = std::move(text);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::icon(Image image) {
    // An image the tray cannot use leaves the icon without one; that is not an error.
    auto expected = std::uint64_t{image.width} * image.height * 4;
    if (image.rgba.size() == expected && expected > 0)
        spec_.icon = std::move(image);
    else
        spec_.icon.reset();
    return *this;
}

TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
    spec_.menu = std::move(menu);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool enabled) {
    spec_.show_menu_on_left_click = enabled;
    return *this;
}

TrayIconBuilder& TrayIconBuilder::on_menu_event(TrayMenuHandler handler) {
    spec_.on_menu_event = std::move(handler);
    return *this;
}

TrayIconBuilder& TrayIconBuilder::on_tray_icon_event(TrayIconHandler handler) {
    spec_.on_tray_icon_event = std::move(handler);
    return *this;
}

// The spec is read by reference inside `dispatch`, and this call returns whatever the lambda
// returns.
Result<TrayIcon> TrayIconBuilder::build(const AppHandle& app) {
    auto& state = *app.state();
    // A failure to create the platform tray is returned before any state is recorded.
    return state.dispatch([&]() -> Result<TrayIcon> {
        auto backend = state.platform->create_tray(spec_);
        if (!backend)
            return std::unexpected(backend.error());
        auto tray = std::make_shared<detail::TrayIconState>();
        // Weak, matching `app_handle`, so the tray never keeps the application alive.
        tray->app = state.weak_from_this();
        tray->id = spec_.id;
        // The handlers are copied rather than moved, so the builder keeps its own.
        tray->on_menu_event = spec_.on_menu_event;
        tray->on_tray_icon_event = spec_.on_tray_icon_event;
        tray->backend = std::move(*backend);
        // The app's list holds a shared reference, so the state lives as long as the application
        // does, even after every `TrayIcon` is gone.
        state.trays.push_back(tray);
        return TrayIcon(std::move(tray));
    });
}

} // namespace skiff
