#pragma once

// Where a window and the monitors are, in physical pixels (GDK speaks scaled pixels).

#include "skiff/geometry.hpp"

#include <gtk/gtk.h>
#include <optional>
#include <vector>

namespace skiff::gtk {

int scale_of(GtkWindow* window);

// The frame included; for a window not on screen, where and how large it will be when shown,
// with the frame the window manager says it will add (see expected_frame_extents).
Rect outer_rect(GtkWindow* window);
// The client area; likewise.
Rect inner_rect(GtkWindow* window);
// The frame's top-left corner, and the client area's size: neither needs a word from the window
// manager.
PhysicalPosition outer_position_of(GtkWindow* window);
PhysicalSize inner_size_of(GtkWindow* window);

Monitor describe_monitor(GdkMonitor* monitor, int index);
std::vector<Monitor> all_monitors();
// The one the desktop calls primary, else the first; nothing without a display or monitor.
std::optional<Monitor> primary_monitor();

// Where the pointer is on the whole screen; nothing without a display or a pointer.
std::optional<PhysicalPosition> pointer_position();

// The monitor the window is on (most of it), with its number on the screen.
struct MonitorOfWindow {
    GdkMonitor* monitor;
    int index;
};
std::optional<MonitorOfWindow> monitor_of(GtkWindow* window);

} // namespace skiff::gtk
