#include "gtk/dialog.hpp"

#include <gtk/gtk.h>
#include <memory>
#include <string>

namespace skiff::gtk {

namespace {

std::string valid_utf8(const std::string& text) {
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(fixed);
    g_free(fixed);
    return result;
}

GtkMessageType message_type_of(dialog::MessageKind kind) {
    switch (kind) {
    case dialog::MessageKind::warning:
        return GTK_MESSAGE_WARNING;
    case dialog::MessageKind::error:
        return GTK_MESSAGE_ERROR;
    case dialog::MessageKind::info:
        break;
    }
    return GTK_MESSAGE_INFO;
}

// The theme's icon of the message's kind. GTK 3 message dialogs no longer show one of their own,
// so it goes beside the text, where they once had it.
void add_kind_icon(GtkMessageDialog* dialog, dialog::MessageKind kind) {
    const char* name = "dialog-information";
    if (kind == dialog::MessageKind::warning)
        name = "dialog-warning";
    else if (kind == dialog::MessageKind::error)
        name = "dialog-error";
    GtkWidget* text_area = gtk_message_dialog_get_message_area(dialog);
    GtkWidget* row = gtk_widget_get_parent(text_area);
    if (!GTK_IS_BOX(row))
        return;
    GtkWidget* icon = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(row), icon, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(row), icon, 0);
}

// GTK's own wording of a standard button, in the user's language.
const char* system_label(const char* label) {
    return g_dgettext("gtk30", label);
}

// A button whose label is shown as given: a custom label is text, not a mnemonic.
GtkWidget* add_literal_button(GtkDialog* dialog, const std::string& label, int response) {
    GtkWidget* button = gtk_dialog_add_button(dialog, valid_utf8(label).c_str(), response);
    gtk_button_set_use_underline(GTK_BUTTON(button), FALSE);
    return button;
}

// Lives as long as the dialog's "response" handler; answers exactly once.
struct PendingAnswer {
    std::function<void(bool)> on_answer;
    bool answered = false;

    void answer(bool ok) {
        if (answered)
            return;
        answered = true;
        on_answer(ok);
    }
};

void on_response(GtkDialog* dialog, int response, gpointer data) {
    auto& pending = *static_cast<PendingAnswer*>(data);
    // Esc and the close box give GTK_RESPONSE_DELETE_EVENT, the cancel button CANCEL.
    pending.answer(response == GTK_RESPONSE_OK);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

// A dialog destroyed without a response (the application tearing its windows down) answers no.
void on_destroy(GtkWidget*, gpointer data) {
    static_cast<PendingAnswer*>(data)->answer(false);
}

void free_pending(gpointer data, GClosure*) {
    std::unique_ptr<PendingAnswer> owned(static_cast<PendingAnswer*>(data));
}

} // namespace

void show_message_dialog(const dialog::MessageDialog& message,
                         std::function<void(bool)> on_answer) {
    const bool custom_ok = message.has_cancel || message.ok_label;
    GtkWidget* widget = gtk_message_dialog_new(
        nullptr, GtkDialogFlags{}, message_type_of(message.kind),
        custom_ok ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s", valid_utf8(message.text).c_str());
    if (!widget) {
        on_answer(false);
        return;
    }
    GtkDialog* dialog = GTK_DIALOG(widget);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, valid_utf8(message.title.value_or("")).c_str());
    add_kind_icon(GTK_MESSAGE_DIALOG(widget), message.kind);

    GtkWidget* ok_button = nullptr;
    if (custom_ok) {
        ok_button = message.ok_label
                        ? add_literal_button(dialog, *message.ok_label, GTK_RESPONSE_OK)
                        : gtk_dialog_add_button(dialog, system_label("_OK"), GTK_RESPONSE_OK);
        if (message.has_cancel) {
            if (message.cancel_label)
                add_literal_button(dialog, *message.cancel_label, GTK_RESPONSE_CANCEL);
            else
                gtk_dialog_add_button(dialog, system_label("_Cancel"), GTK_RESPONSE_CANCEL);
        }
    } else {
        ok_button = gtk_dialog_get_widget_for_response(dialog, GTK_RESPONSE_OK);
    }
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);

    // No owner window to stay above, so the dialog asks for attention itself.
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_urgency_hint(window, TRUE);

    auto* pending = std::make_unique<PendingAnswer>(std::move(on_answer)).release();
    g_signal_connect_data(widget, "response", G_CALLBACK(on_response), pending, free_pending,
                          GConnectFlags{});
    g_signal_connect(widget, "destroy", G_CALLBACK(on_destroy), pending);

    gtk_widget_show_all(widget);
    if (ok_button)
        gtk_widget_grab_focus(ok_button);
    gtk_window_present(window);
}

} // namespace skiff::gtk
