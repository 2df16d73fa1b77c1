#include "gtk/script_dialogs.hpp"

#include "gtk/dialog.hpp"
#include "gtk/prompt_dialog.hpp"

#include <memory>
#include <optional>
#include <utility>

namespace skiff::gtk {
namespace {

// One reference to a dialog the page waits on. Closing it lets the page go on; a dialog dropped
// unanswered is closed as declined, so a page never waits forever.
class HeldScriptDialog {
  public:
    explicit HeldScriptDialog(WebKitScriptDialog* dialog)
        : dialog_(webkit_script_dialog_ref(dialog)) {}
    HeldScriptDialog(const HeldScriptDialog&) = delete;
    HeldScriptDialog& operator=(const HeldScriptDialog&) = delete;
    ~HeldScriptDialog() {
        close();
        webkit_script_dialog_unref(dialog_);
    }

    void confirm(bool confirmed) {
        if (!closed_)
            webkit_script_dialog_confirm_set_confirmed(dialog_, confirmed);
        close();
    }

    void answer_prompt(const std::optional<std::string>& text) {
        // Without a text set the page's prompt() answers null.
        if (!closed_ && text)
            webkit_script_dialog_prompt_set_text(dialog_, text->c_str());
        close();
    }

    void close() {
        if (!std::exchange(closed_, true))
            webkit_script_dialog_close(dialog_);
    }

  private:
    WebKitScriptDialog* dialog_;
    bool closed_ = false;
};

// Runs at the start of every document of every frame, before the page's own scripts, so the
// page finds the refusing functions in place and cannot put the engine's back.
constexpr const char* frame_dialog_guard = R"js((function () {
  'use strict';
  if (window === window.top) return;
  const answers = [['alert', undefined], ['confirm', false], ['prompt', null]];
  for (const [name, answer] of answers)
    Object.defineProperty(window, name, {
      value: function () { return answer; }, writable: false, enumerable: true,
      configurable: false });
})();)js";

} // namespace

void keep_dialogs_to_the_main_frame(WebKitUserContentManager* content) {
    WebKitUserScript* script =
        webkit_user_script_new(frame_dialog_guard, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

gboolean refuse_script_dialog(WebKitScriptDialog* dialog) {
    // A page asking whether it may be left is let go; the others get the engine's answer for a
    // dialog nobody answered: confirm false, prompt null.
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
}

gboolean answer_script_dialog(WebKitScriptDialog* dialog, const std::string& title) {
    const auto type = webkit_script_dialog_get_dialog_type(dialog);
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
        return TRUE;
    }
    const char* message = webkit_script_dialog_get_message(dialog);
    auto held = std::make_shared<HeldScriptDialog>(dialog);

    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        const char* default_text = webkit_script_dialog_prompt_get_default_text(dialog);
        show_prompt_dialog(title, message != nullptr ? message : "",
                           default_text != nullptr ? default_text : "",
                           [held](std::optional<std::string> text) { held->answer_prompt(text); });
        return TRUE;
    }

    dialog::MessageDialog shown;
    shown.text = message != nullptr ? message : "";
    shown.title = title;
    shown.kind = dialog::MessageKind::info;
    const bool is_confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    shown.has_cancel = is_confirm;
    show_message_dialog(shown, [held, is_confirm](bool ok) {
        if (is_confirm)
            held->confirm(ok);
        else
            held->close();
    });
    return TRUE;
}

} // namespace skiff::gtk
