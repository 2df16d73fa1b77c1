/*
 * Lets a page's download go ahead only after the user picks a file in the save dialog.
 * take_over_download cancels a refused download, or else connects decide-destination. That handler
 * opens the dialog at the download folder joined with the proposed name, and returns TRUE so the
 * download waits. The dialog's answer then sets the destination as a file URI, or cancels the
 * download.
 */
#include "gtk/downloads.hpp"

#include "gtk/file_dialog.hpp"
#include "gtk/glib_ptr.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace skiff::gtk {
namespace {

constexpr std::string_view blob_prefix = "blob:";

std::string download_folder() {
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    // Falls back to the home folder when GLib reports no download folder.
    return folder != nullptr ? folder : g_get_home_dir();
}

gboolean on_decide_destination(WebKitDownload* download, const char* suggested, gpointer) {
    dialog::FileDialog chooser;
    chooser.mode = dialog::FileDialogMode::save;
    chooser.default_path =
        (std::filesystem::path(download_folder()) / proposed_file_name(suggested ? suggested : ""))
            .string();
    // The download waits, holding this reference, until the user has answered.
    auto held = GObjectRef<WebKitDownload>::retain(download);
    show_file_dialog(chooser, [held](detail::Platform::FileDialogAnswer answer) {
        // No answer, an empty answer or an empty list of paths each cancel the download. Only the
        // first path is used.
        if (!answer || !*answer || (*answer)->empty()) {
            webkit_download_cancel(held.get());
            return;
        }
        // A path that cannot be turned into a file URI cancels the download instead.
        GCharPtr uri(g_filename_to_uri((*answer)->front().c_str(), nullptr, nullptr));
        if (!uri) {
            webkit_download_cancel(held.get());
            return;
        }
        // The dialog has already asked whether to replace an existing file.
        webkit_download_set_allow_overwrite(held.get(), TRUE);
        webkit_download_set_destination(held.get(), uri.get());
    });
    return TRUE;
}

} // namespace

std::string download_source(std::string_view request_uri) {
    if (request_uri.starts_with(blob_prefix))
        return std::string(request_uri.substr(blob_prefix.size()));
    if (request_uri.starts_with("data:"))
        return {};
    return std::string(request_uri);
}

std::string proposed_file_name(std::string_view suggested) {
    std::string name(suggested);
    // Only the part after the last '/' is kept, so "a/../x" gives "x".
    if (auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    // Embedded NUL bytes are dropped from the name.
    name.erase(std::remove(name.begin(), name.end(), '\0'), name.end());
    // A name that ends up empty, "." or ".." becomes "download".
    if (name.empty() || name == "." || name == "..")
        return "download";
    return name;
}

void take_over_download(WebKitDownload* download, bool allowed) {
    if (!allowed) {
        webkit_download_cancel(download);
        return;
    }
    // The handler gets no user data, since everything it needs comes from the download and its
    // suggested name.
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
}

} // namespace skiff::gtk
