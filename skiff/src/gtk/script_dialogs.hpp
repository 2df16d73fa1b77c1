#pragma once

// A page's alert, confirm and prompt as native dialogs. The page waits for the answer as these
// calls require; the event loop does not.

#include <string>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

// For the web view's "script-dialog" signal: shows `dialog` with `title` (the application's name,
// never anything the page chose) and answers it once the user has. A page that asks whether it
// may be left is let go at once. Returns TRUE: the dialog is handled.
gboolean answer_script_dialog(WebKitScriptDialog* dialog, const std::string& title);

// For a page that may not show dialogs: answers at once as declined, showing nothing (alert
// returns, confirm answers false, prompt answers null). Returns TRUE: the dialog is handled.
gboolean refuse_script_dialog(WebKitScriptDialog* dialog);

// The engine does not say which frame a dialog comes from, so frames other than the top one
// answer their own alert, confirm and prompt as refused before any reaches the shell: a dialog
// that does reach it is the main frame's.
void keep_dialogs_to_the_main_frame(WebKitUserContentManager* content);

} // namespace skiff::gtk
