/*
 * Decides light or dark from the dark preference and the theme's name. A non-empty GTK_THEME is
 * used in place of the name held in GTK's settings.
 */
#include "gtk/desktop_theme.hpp"

#include "gtk/glib_ptr.hpp"

#include <algorithm>
#include <gtk/gtk.h>

namespace skiff::gtk {
namespace {

// Compares case-insensitively, folding ASCII letters only, so "Adwaita-DARK" matches "-dark".
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    return std::ranges::equal(text.substr(text.size() - suffix.size()), suffix, [](char a, char b) {
        return g_ascii_tolower(a) == g_ascii_tolower(b);
    });
}

} // namespace

Theme theme_from(bool prefers_dark, std::string_view theme_name) {
    if (prefers_dark || ends_with_ignoring_case(theme_name, "-dark") ||
        ends_with_ignoring_case(theme_name, ":dark"))
        return Theme::dark;
    return Theme::light;
}

Theme desktop_theme(bool prefers_dark) {
    // An empty GTK_THEME is treated the same as an unset one.
    if (const char* forced = g_getenv("GTK_THEME"); forced != nullptr && *forced != '\0')
        return theme_from(prefers_dark, forced);
    GCharPtr name;
    if (GtkSettings* settings = gtk_settings_get_default()) {
        gchar* value = nullptr;
        g_object_get(settings, "gtk-theme-name", &value, nullptr);
        name.reset(value);
    }
    // With no default settings or no theme name the name is empty, so only prefers_dark decides.
    return theme_from(prefers_dark, name ? name.get() : "");
}

bool settings_prefer_dark() {
    GtkSettings* settings = gtk_settings_get_default();
    if (settings == nullptr)
        return false;
    gboolean dark = FALSE;
    g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark != FALSE;
}

} // namespace skiff::gtk
