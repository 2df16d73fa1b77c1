#pragma once

// Downloads that pages start. A page never writes a file by itself: the user chooses where each
// file goes in the save dialog, and a page that may not download gets nothing at all.

#include <functional>
#include <string>
#include <string_view>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

// The address whose origin a download counts as coming from: a blob: address names the origin
// that made it inside; a data: address names none, and yields nothing.
std::string download_source(std::string_view request_uri);

// What a file the page proposes may be named: its last path component, never a way into another
// folder, and "download" when nothing is left.
std::string proposed_file_name(std::string_view suggested);

// Takes a just-started download over: cancelled at once unless `allowed`; otherwise its
// destination waits for the user's choice in the save dialog, which starts in the user's download
// folder, and a cancelled dialog cancels the download.
void take_over_download(WebKitDownload* download, bool allowed);

} // namespace skiff::gtk
