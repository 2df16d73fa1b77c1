#pragma once

#include "skiff/window.hpp"

#include <string_view>

namespace vantorra {

inline constexpr std::string_view close_dialog_title = "请确认";
inline constexpr std::string_view close_dialog_text = "确认要关闭该游戏吗?";
inline constexpr std::string_view close_dialog_quit_label = "关闭游戏";
inline constexpr std::string_view close_dialog_to_tray_label = "最小化到系统托盘";

// The window-event hook: a close request asks whether to end the game; any answer but "end the
// game" keeps window "main" open and hides it in the tray.
void handle_window_event(const skiff::WebviewWindow& window, skiff::WindowEvent& event);

} // namespace vantorra
