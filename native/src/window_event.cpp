/*
 * Handles a window's close request by asking in a message dialog whether to end the game. When the
 * user does not confirm, the close is refused and the main window is hidden. Other events pass
 * through untouched.
 */
#include "window_event.hpp"

#include "configuration.hpp"
#include "skiff/app.hpp"
#include "skiff/plugins/dialog.hpp"

#include <string>
#include <variant>

namespace vantorra {

namespace {

bool confirm_end_of_game(const skiff::AppHandle& app) {
    const auto& dialogs = app.plugin<skiff::dialog::DialogPlugin>();
    auto dialog = dialogs.message(std::string(close_dialog_text));
    dialog.with_kind(skiff::dialog::MessageKind::info)
        .with_title(std::string(close_dialog_title))
        .with_ok_cancel_labels(std::string(close_dialog_quit_label),
                               std::string(close_dialog_to_tray_label));
    // Waits for the answer; true, from the button labelled as quitting, lets the close proceed.
    return dialogs.show_message_dialog_and_wait(dialog);
}

} // namespace

void handle_window_event(const skiff::WebviewWindow& window, skiff::WindowEvent& event) {
    const auto* close = std::get_if<skiff::window_event::CloseRequested>(&event);
    if (!close)
        return;

    // Whatever window asked to close, the main window is the one hidden.
    const auto main_window = require_main_window(window.app_handle());
    if (confirm_end_of_game(main_window.app_handle()))
        return;
    // Refused before the hook returns, so the shell does not go on with the close.
    close->request.keep_window_open();
    static_cast<void>(main_window.hide());
}

} // namespace vantorra
