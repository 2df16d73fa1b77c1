#pragma once

// Message dialogs of the dialog plug-in.

#include "skiff/plugins/dialog.hpp"

#include <functional>

namespace skiff::gtk {

// Shows the dialog without waiting and without an owner window; `on_answer` runs once, on the GTK
// main thread, with true for the OK button only. Must be called on that thread.
void show_message_dialog(const dialog::MessageDialog& dialog, std::function<void(bool)> on_answer);

} // namespace skiff::gtk
