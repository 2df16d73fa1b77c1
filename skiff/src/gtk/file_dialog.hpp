#pragma once

// File choosers of the dialog plug-in.

#include "core/platform.hpp"

#include <functional>

namespace skiff::gtk {

// Shows the chooser without waiting and without an owner window (through the desktop's portal
// where there is one). `on_answer` runs once on the GTK main thread: the chosen paths, nothing
// when the user cancelled, or an error when no chooser can be shown. Must be called on that
// thread.
void show_file_dialog(const dialog::FileDialog& dialog,
                      std::function<void(detail::Platform::FileDialogAnswer)> on_answer);

} // namespace skiff::gtk
