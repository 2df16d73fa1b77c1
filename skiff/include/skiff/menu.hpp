#pragma once

#include "skiff/error.hpp"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace skiff {

class AppHandle;
namespace detail {
struct MenuItemState;
struct MenuState;
} // namespace detail

enum class MenuItemKind { plain, check };

// A menu item owned by the shell. A check item flips its own mark when chosen, before the menu
// event is delivered.
class MenuItem {
  public:
    explicit MenuItem(std::shared_ptr<detail::MenuItemState> state);

    const std::string& id() const;
    MenuItemKind kind() const;
    std::string text() const;
    bool is_enabled() const;
    bool is_checked() const;
    Result<void> set_text(std::string text) const;
    Result<void> set_enabled(bool enabled) const;
    Result<void> set_checked(bool checked) const;

    const std::shared_ptr<detail::MenuItemState>& state() const { return state_; }

  private:
    std::shared_ptr<detail::MenuItemState> state_;
};

class Menu {
  public:
    explicit Menu(std::shared_ptr<detail::MenuState> state);

    std::span<const MenuItem> items() const;

    const std::shared_ptr<detail::MenuState>& state() const { return state_; }

  private:
    std::shared_ptr<detail::MenuState> state_;
};

struct MenuEvent {
    std::string id;
};

// Creation happens on the event-loop thread: at once when called there.
Result<MenuItem> create_menu_item(const AppHandle& app, std::string id, std::string label,
                                  bool enabled, std::optional<std::string> accelerator);
Result<MenuItem> create_check_menu_item(const AppHandle& app, std::string id, std::string label,
                                        bool enabled, bool checked,
                                        std::optional<std::string> accelerator);
Result<Menu> create_menu(const AppHandle& app, std::span<const MenuItem> items);

} // namespace skiff
