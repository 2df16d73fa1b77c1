#pragma once

// A question with a line of text to answer, for a page's prompt().

#include <functional>
#include <optional>
#include <string>

namespace skiff::gtk {

// Shows the dialog without waiting and without an owner window; `on_answer` runs once, on the GTK
// main thread, with the text entered for OK (Enter in the field is OK), nothing for cancel, Esc
// or the close box. Must be called on that thread.
void show_prompt_dialog(const std::string& title, const std::string& text,
                        const std::string& default_text,
                        std::function<void(std::optional<std::string>)> on_answer);

} // namespace skiff::gtk
