#pragma once

#include "skiff/app.hpp"
#include "skiff/plugins/global_shortcut.hpp"
#include "skiff/window.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vantorra {

// Set once, by the first game-page event, after its title and shortcut steps were attempted.
// Only the event-loop thread touches it.
extern bool client_page_initialised;

// Run on every page that is not a game page: no context menu there.
inline constexpr std::string_view context_menu_blocker =
    "\n  window.addEventListener(\"contextmenu\", (e) => e.preventDefault(), false);\n";

// A game page's raw (still percent-encoded) query contains "is_client=1".
bool is_game_page(std::string_view query);

// The first "domain" value of the query, decoded, with every "s" removed; nothing when the
// query has no "domain" pair.
std::optional<std::string> server_name(std::string_view query);

// The game window's title for `server` and the window's current title.
std::string game_window_title(std::string_view server, std::string_view current_title);

// The page-load hook: game pages become the maximised, resizable game window; other pages lose
// their context menu.
void handle_page_load(const skiff::WebviewWindow& window, const skiff::PageLoadInfo& info);

// F11 switches full screen, Esc leaves it, Alt+A hides or brings back window "main".
void handle_global_shortcut(const skiff::AppHandle& app,
                            const skiff::global_shortcut::Shortcut& shortcut,
                            const skiff::global_shortcut::ShortcutEvent& event);

} // namespace vantorra
