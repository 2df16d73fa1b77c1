/*
 * Shows a GTK question dialog with a text field for a page's prompt() and reports the answer
 * through a callback. show_prompt_dialog builds and presents the dialog and gives one heap
 * PendingText to two handlers. on_response answers with the entry's text or with nothing, then
 * destroys the dialog. on_destroy answers with nothing, covering a dialog destroyed without a
 * response. free_pending deletes the PendingText together with the response handler.
 */
#include "gtk/prompt_dialog.hpp"

#include "gtk/glib_ptr.hpp"

#include <gtk/gtk.h>
#include <memory>

namespace skiff::gtk {
namespace {

std::string valid_utf8(const std::string& text) {
    GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return valid.get();
}

// GTK's own wording of a standard button, in the user's language.
const char* system_label(const char* label) {
    // gtk30 is GTK 3's translation domain, so "_OK" and "_Cancel" come back translated, keeping
    // their mnemonic underscores.
    return g_dgettext("gtk30", label);
}

// Lives as long as the dialog's "response" handler; answers exactly once.
struct PendingText {
    std::function<void(std::optional<std::string>)> on_answer;
    GtkEntry* entry;
    // Set by the first answer. Destroying the dialog after a response fires destroy too, and that
    // later answer then does nothing.
    bool answered = false;

    void answer(std::optional<std::string> text) {
        if (answered)
            return;
        answered = true;
        on_answer(std::move(text));
    }
};

void on_response(GtkDialog* dialog, int response, gpointer data) {
    auto& pending = *static_cast<PendingText*>(data);
    // OK comes from the button or from Enter in the entry. Any other response, including Esc and
    // the close box, answers nothing.
    if (response == GTK_RESPONSE_OK)
        pending.answer(std::string(gtk_entry_get_text(pending.entry)));
    else
        pending.answer(std::nullopt);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_destroy(GtkWidget*, gpointer data) {
    static_cast<PendingText*>(data)->answer(std::nullopt);
}

// Deletes the PendingText when the response handler's closure is dropped, which happens as the
// widget is disposed.
void free_pending(gpointer data, GClosure*) {
    std::unique_ptr<PendingText> owned(static_cast<PendingText*>(data));
}

} // namespace

void show_prompt_dialog(const std::string& title, const std::string& text,
                        const std::string& default_text,
                        std::function<void(std::optional<std::string>)> on_answer) {
    GtkWidget* widget = gtk_message_dialog_new(nullptr, GtkDialogFlags{}, GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s", valid_utf8(text).c_str());
    GtkDialog* dialog = GTK_DIALOG(widget);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, valid_utf8(title).c_str());
    gtk_dialog_add_button(dialog, system_label("_OK"), GTK_RESPONSE_OK);
    gtk_dialog_add_button(dialog, system_label("_Cancel"), GTK_RESPONSE_CANCEL);
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);

    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), valid_utf8(default_text).c_str());
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_container_add(
        GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(widget))), entry);

    // No owner window to stay above, so the dialog asks for attention itself.
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_urgency_hint(window, TRUE);

    auto* pending =
        std::make_unique<PendingText>(PendingText{std::move(on_answer), GTK_ENTRY(entry)})
            .release();
    g_signal_connect_data(widget, "response", G_CALLBACK(on_response), pending, free_pending,
                          GConnectFlags{});
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), pending);

    gtk_widget_show_all(widget);
    gtk_widget_grab_focus(entry);
    gtk_window_present(window);
}

} // namespace skiff::gtk
