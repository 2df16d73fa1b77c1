/*
 * Shows a GTK native file chooser for the dialog plug-in without blocking. The dialog's mode,
 * filters and default path set up the chooser. A heap-held PendingChoice then carries the caller's
 * callback to the "response" handler. That handler takes the callback out, answers with the chosen
 * paths or an empty optional, and drops the chooser's reference. GLib deletes the PendingChoice
 * through free_pending once the handler goes away with the chooser.
 */
#include "gtk/file_dialog.hpp"

#include "gtk/file_chooser_options.hpp"
#include "gtk/glib_ptr.hpp"

#include <filesystem>
#include <gtk/gtk.h>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace skiff::gtk {
namespace {

using FileDialogAnswer = detail::Platform::FileDialogAnswer;

// GTK takes UTF-8 text, so invalid sequences are replaced first. GLib's copy is freed once it has
// been copied into the returned string.
std::string valid_utf8(const std::string& text) {
    GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    return valid.get();
}

// Save is checked first, so a save dialog with `directory` set still saves a file.
GtkFileChooserAction action_of(const dialog::FileDialog& dialog) {
    if (dialog.mode == dialog::FileDialogMode::save)
        return GTK_FILE_CHOOSER_ACTION_SAVE;
    return dialog.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
}

const char* default_title(const dialog::FileDialog& dialog) {
    if (dialog.mode == dialog::FileDialogMode::save)
        return "Save File";
    if (dialog.directory)
        return dialog.multiple ? "Open Folders" : "Open Folder";
    return dialog.multiple ? "Open Files" : "Open File";
}

void add_filters(GtkFileChooser* chooser, const std::vector<dialog::FileFilter>& filters) {
    for (const auto& filter : filters) {
        const auto patterns = filter_patterns(filter);
        if (patterns.empty())
            continue;                                      // it would show nothing at all
        GtkFileFilter* gtk_filter = gtk_file_filter_new(); // floating: the chooser sinks it
        gtk_file_filter_set_name(gtk_filter, valid_utf8(filter.name).c_str());
        for (const auto& pattern : patterns)
            gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
}

void set_start_location(GtkFileChooser* chooser, const dialog::FileDialog& dialog) {
    if (!dialog.default_path)
        return;
    std::error_code error;
    // The error code keeps a missing or unreadable path from throwing. Such a path counts as not a
    // directory, so start_location treats it as a file path.
    const bool is_directory = std::filesystem::is_directory(*dialog.default_path, error);
    const auto start = start_location(dialog.mode, *dialog.default_path, is_directory);
    if (start.folder)
        gtk_file_chooser_set_current_folder(chooser, start.folder->c_str());
    if (start.selected_file)
        gtk_file_chooser_select_filename(chooser, start.selected_file->c_str());
    if (start.proposed_name)
        gtk_file_chooser_set_current_name(chooser, valid_utf8(*start.proposed_name).c_str());
}

std::vector<std::string> chosen_paths(GtkFileChooser* chooser) {
    std::vector<std::string> paths;
    // The list and each string in it are newly allocated. Every name is copied into `paths`, then
    // the list and its strings are freed together.
    GSList* names = gtk_file_chooser_get_filenames(chooser);
    for (GSList* item = names; item != nullptr; item = item->next)
        paths.emplace_back(static_cast<const char*>(item->data));
    g_slist_free_full(names, g_free);
    return paths;
}

// Lives as long as the chooser's "response" handler.
struct PendingChoice {
    std::function<void(FileDialogAnswer)> on_answer;
};

void on_response(GtkNativeDialog* native, int response, gpointer data) {
    auto& pending = *static_cast<PendingChoice*>(data);
    // Moved into a local so that the callback no longer depends on `pending`, which free_pending
    // deletes once the chooser is gone.
    auto on_answer = std::move(pending.on_answer);
    if (response == GTK_RESPONSE_ACCEPT)
        on_answer(chosen_paths(GTK_FILE_CHOOSER(native)));
    else
        on_answer(std::optional<std::vector<std::string>>());
    // The emission holds its own reference; the chooser and this handler's data go after it.
    g_object_unref(native);
}

// This is the destroy notifier for the handler's data. The unique_ptr deletes the PendingChoice
// when GLib drops the handler.
void free_pending(gpointer data, GClosure*) {
    std::unique_ptr<PendingChoice> owned(static_cast<PendingChoice*>(data));
}

} // namespace

void show_file_dialog(const dialog::FileDialog& dialog,
                      std::function<void(FileDialogAnswer)> on_answer) {
    // Without a display the answer is an immediate error, given before this function returns.
    if (gdk_display_get_default() == nullptr) {
        on_answer(fail("cannot show a file dialog: there is no display"));
        return;
    }
    const std::string title = dialog.title ? valid_utf8(*dialog.title) : default_title(dialog);
    // Owned by the response handler, which drops it once the user has answered.
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(title.c_str(), nullptr, action_of(dialog), nullptr, nullptr);
    if (native == nullptr) {
        on_answer(fail("cannot show a file dialog"));
        return;
    }
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    // This keeps the chooser to local files, so the answers are filesystem paths that
    // gtk_file_chooser_get_filenames can return.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (dialog.mode == dialog::FileDialogMode::save)
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    else
        gtk_file_chooser_set_select_multiple(chooser, dialog.multiple);
    add_filters(chooser, dialog.filters);
    set_start_location(chooser, dialog);

    // Released to a raw pointer because GLib owns it from here on, with free_pending as its
    // deleter.
    auto* pending = std::make_unique<PendingChoice>(std::move(on_answer)).release();
    g_signal_connect_data(native, "response", G_CALLBACK(on_response), pending, free_pending,
                          GConnectFlags{});
    // Returns at once. The answer arrives later through on_response on the main loop.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

} // namespace skiff::gtk
