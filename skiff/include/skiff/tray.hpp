/*
 * Describes tray icons: a TrayIconBuilder gathers the id, tooltip, image, menu and two handlers
 * into a TrayIconSpec, and build() gives that spec to the shell and returns a TrayIcon handle
 * sharing the icon's state. Pointer activity reaches the icon handler as a TrayIconEvent whose
 * kind is a click, enter, move or leave. Menu choices reach the menu handler as a MenuEvent
 * carrying the chosen item's id.
 */
#pragma once

#include "skiff/error.hpp"
#include "skiff/geometry.hpp"
#include "skiff/image.hpp"
#include "skiff/menu.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace skiff {

class AppHandle;
namespace detail {
struct TrayIconState;
} // namespace detail

enum class MouseButton { left, right, middle };
enum class MouseButtonState { down, up };

namespace tray_event {
struct Click {
    MouseButton button;
    MouseButtonState state;
};
struct Enter {};
struct Move {};
struct Leave {};
} // namespace tray_event

struct TrayIconEvent {
    std::string id;
    PhysicalPosition position;
    Rect rect;
    // Only Click carries data: which button, and whether it went down or came up.
    std::variant<tray_event::Click, tray_event::Enter, tray_event::Move, tray_event::Leave> kind;
};

class TrayIcon {
  public:
    explicit TrayIcon(std::shared_ptr<detail::TrayIconState> state);
    const std::string& id() const;
    AppHandle app_handle() const;

  private:
    std::shared_ptr<detail::TrayIconState> state_;
};

using TrayMenuHandler = std::function<void(const AppHandle&, const MenuEvent&)>;
using TrayIconHandler = std::function<void(const TrayIcon&, const TrayIconEvent&)>;

struct TrayIconSpec {
    std::string id;
    std::optional<std::string> tooltip;
    std::optional<Image> icon;
    std::optional<Menu> menu;
    // On unless the builder turns it off.
    bool show_menu_on_left_click = true;
    TrayMenuHandler on_menu_event;
    TrayIconHandler on_tray_icon_event;
};

class TrayIconBuilder {
  public:
    explicit TrayIconBuilder(std::string id);

    TrayIconBuilder& tooltip(std::string text);
    // An image whose byte count is not width x height x 4 leaves the icon without image.
    TrayIconBuilder& icon(Image image);
    TrayIconBuilder& menu(Menu menu);
    TrayIconBuilder& show_menu_on_left_click(bool enabled);
    TrayIconBuilder& on_menu_event(TrayMenuHandler handler);
    TrayIconBuilder& on_tray_icon_event(TrayIconHandler handler);

    // The shell keeps the icon until the application exits, whatever becomes of the handle.
    Result<TrayIcon> build(const AppHandle& app);

    // Lets a caller read what the builder has gathered so far, before or without building.
    const TrayIconSpec& spec() const { return spec_; }

  private:
    TrayIconSpec spec_;
};

} // namespace skiff
