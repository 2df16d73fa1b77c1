#pragma once

// The desktop's colour theme as GTK 3 knows it.

#include "skiff/config.hpp"

#include <string_view>

namespace skiff::gtk {

// Dark when the user asked GTK for dark variants, or when the theme in use is a dark variant
// by name ("Adwaita-dark", or "Adwaita:dark" as GTK_THEME spells it); light otherwise.
Theme theme_from(bool prefers_dark, std::string_view theme_name);

// Reads GTK's settings (and GTK_THEME, which overrides the theme name). `prefers_dark` is the
// desktop's own preference: GTK's setting of it may have been changed by a window since.
Theme desktop_theme(bool prefers_dark);

// The desktop's preference for dark variants as GTK's settings hold it now.
bool settings_prefer_dark();

} // namespace skiff::gtk
