#pragma once

#include "skiff/app.hpp"
#include "skiff/menu.hpp"
#include "skiff/tray.hpp"
#include "skiff/window.hpp"

#include <atomic>
#include <string>
#include <string_view>

namespace vantorra {

inline constexpr std::string_view tray_icon_id = "tray";

inline constexpr std::string_view help_dialog_title = "使用帮助";
inline constexpr std::string_view help_text =
    "1.F11键进入全屏/Esc键取消全屏. \n2.Alt + A 为老板键. \n3.按Ctrl+R键刷新游戏.";

// Whether the web view is muted. Only toggle_webview_mute flips it; it is never read back from
// the engine, so the first "mute" of a process always mutes.
extern std::atomic<bool> webview_muted;

// Creates the tray menu and the tray icon "tray" with its two handlers. A menu item or the menu
// that cannot be created is returned; a tray icon that cannot be built is not an error.
skiff::Result<void> build_tray(const skiff::AppHandle& app);

// The start page's address with "client/login.php" removed: the site's base address.
std::string site_base_url(const skiff::AppHandle& app);

// The maker's customer-service page.
std::string customer_service_url();

void handle_tray_menu_event(const skiff::AppHandle& app, const skiff::MenuEvent& event);
void handle_tray_icon_event(const skiff::TrayIcon& tray, const skiff::TrayIconEvent& event);

// Flips webview_muted, then sets the engine's mute state to the new value.
void toggle_webview_mute(skiff::NativeWebview& native);

// Shows the usage text and waits for it to be closed; runs as a task of its own.
void show_help_dialog(skiff::AppHandle app);

} // namespace vantorra
