#pragma once

// What a file chooser is set up with, worked out from the dialog plug-in's options.

#include "skiff/plugins/dialog.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::gtk {

// The glob that shows files with `extension` whatever its letter case: "png" gives
// "*.[pP][nN][gG]", "*" every file. A leading "." or "*." is dropped; glob characters in the
// extension match only themselves. Nothing for an empty extension or one with a slash or a
// backslash.
std::optional<std::string> extension_pattern(std::string_view extension);

// The patterns of one filter; empty when none of its extensions gives one.
std::vector<std::string> filter_patterns(const dialog::FileFilter& filter);

// Where the chooser starts, from the default path.
struct StartLocation {
    std::optional<std::string> folder;        // the folder shown first
    std::optional<std::string> selected_file; // open: the file selected in it
    std::optional<std::string> proposed_name; // save: the name typed in
    bool operator==(const StartLocation&) const = default;
};

// `is_directory`: the default path names an existing folder.
StartLocation start_location(dialog::FileDialogMode mode, std::string_view default_path,
                             bool is_directory);

} // namespace skiff::gtk
