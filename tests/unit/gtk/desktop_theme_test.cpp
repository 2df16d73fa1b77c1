/*
 * Checks how a desktop theme is derived from the dark preference and the theme name.
 */
#include "gtk/desktop_theme.hpp"

#include <gtest/gtest.h>

namespace skiff::gtk {
namespace {

TEST(DesktopTheme, DarkByPreferenceOrByTheDarkVariantsName) {
    // The preference alone makes the theme dark, even with an empty name. Without it, only a dark
    // variant name such as "-dark", "-Dark" or ":dark" counts; "Darkly" stays light.
    const std::tuple<bool, std::string_view, Theme> cases[] = {
        {false, "Adwaita", Theme::light}, {false, "Adwaita-dark", Theme::dark},
        {false, "Arc-Dark", Theme::dark}, {false, "Adwaita:dark", Theme::dark},
        {true, "Adwaita", Theme::dark},   {true, "", Theme::dark},
        {false, "", Theme::light},        {false, "Darkly", Theme::light},
    };
    for (const auto& [prefers_dark, name, theme] : cases)
        EXPECT_EQ(theme_from(prefers_dark, name), theme) << prefers_dark << " " << name;
}

} // namespace
} // namespace skiff::gtk
