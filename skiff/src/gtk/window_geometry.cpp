/*
 * Converts GDK's scaled-pixel geometry of windows, monitors and the pointer into physical pixels
 * by multiplying by an integer scale factor. For a window that is mapped and has a GdkWindow,
 * answers come from the live frame and origin. Otherwise they come from the position and size GTK
 * holds for the window, plus the frame that expected_frame_extents predicts. outer_rect and
 * inner_rect fall back on outer_position_of and inner_size_of, and the monitor lookups pair each
 * GdkMonitor with its index in the display's list.
 */
#include "gtk/window_geometry.hpp"

#include "gtk/frame_extents.hpp"

#include <algorithm>
#include <string>

namespace skiff::gtk {
namespace {

// Negative sides are clamped to zero before scaling, so the unsigned cast never wraps: width -5 at
// scale 2 gives 0, and width 400 gives 800.
PhysicalSize physical_size(int width, int height, int scale) {
    return {static_cast<std::uint32_t>(std::max(width, 0) * scale),
            static_cast<std::uint32_t>(std::max(height, 0) * scale)};
}

// Live GdkWindow queries are used only when both checks hold; every caller otherwise falls back to
// what GTK holds for the window.
bool on_screen(GtkWindow* window) {
    return gtk_widget_get_mapped(GTK_WIDGET(window)) &&
           gtk_widget_get_window(GTK_WIDGET(window)) != nullptr;
}

} // namespace

// The integer factor that every conversion in this file multiplies by.
int scale_of(GtkWindow* window) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window));
}

Rect outer_rect(GtkWindow* window) {
    const int scale = scale_of(window);
    if (on_screen(window)) {
        GdkRectangle frame{};
        // Frame extents include the window manager's decorations: a frame at (10, 20) sized
        // 800x600 at scale 2 gives (20, 40) and 1600x1200.
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
        return {{frame.x * scale, frame.y * scale},
                physical_size(frame.width, frame.height, scale)};
    }
    // Off screen, the outer size is the scaled inner size plus the summed extents per axis, each
    // sum clamped at zero; e.g. inner 800x600 with left 1, right 1, top 30, bottom 1 gives
    // 802x631.
    const PhysicalSize inner = inner_size_of(window);
    const FrameExtents frame = expected_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)));
    return {outer_position_of(window),
            {inner.width + static_cast<std::uint32_t>(std::max(frame.left + frame.right, 0)),
             inner.height + static_cast<std::uint32_t>(std::max(frame.top + frame.bottom, 0))}};
}

Rect inner_rect(GtkWindow* window) {
    const int scale = scale_of(window);
    if (on_screen(window)) {
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
        int x = 0, y = 0;
        // The origin is the client area's top-left corner in root-window coordinates, which is why
        // it is scaled the same way as the frame.
        gdk_window_get_origin(gdk_window, &x, &y);
        return {{x * scale, y * scale}, inner_size_of(window)};
    }
    const PhysicalPosition corner = outer_position_of(window);
    const FrameExtents frame = expected_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)));
    // The client corner is the outer corner moved right by the left extent and down by the top
    // extent.
    return {{corner.x + frame.left, corner.y + frame.top}, inner_size_of(window)};
}

PhysicalPosition outer_position_of(GtkWindow* window) {
    const int scale = scale_of(window);
    if (on_screen(window)) {
        GdkRectangle frame{};
        gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
        return {frame.x * scale, frame.y * scale};
    }
    // With the default north-west gravity, the place GTK will ask for is where the window
    // manager puts the frame's top-left corner.
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    return {x * scale, y * scale};
}

PhysicalSize inner_size_of(GtkWindow* window) {
    const int scale = scale_of(window);
    int width = 0, height = 0;
    if (on_screen(window)) {
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
        width = gdk_window_get_width(gdk_window);
        height = gdk_window_get_height(gdk_window);
    } else {
        // Unmapped, GTK's own size for the window is used, since the GdkWindow may not exist or
        // may be stale.
        gtk_window_get_size(window, &width, &height);
    }
    return physical_size(width, height, scale);
}

Monitor describe_monitor(GdkMonitor* monitor, int index) {
    GdkRectangle area{};
    gdk_monitor_get_geometry(monitor, &area);
    // The monitor's own scale converts its geometry and is also reported as its scale factor.
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    // A monitor without a model string is named from its index, e.g. "monitor 1".
    return Monitor{
        .name = model != nullptr ? model : "monitor " + std::to_string(index),
        .position = {area.x * scale, area.y * scale},
        .size = physical_size(area.width, area.height, scale),
        .scale_factor = static_cast<double>(scale),
    };
}

std::vector<Monitor> all_monitors() {
    GdkDisplay* display = gdk_display_get_default();
    std::vector<Monitor> monitors;
    // Without a default display the list is empty.
    if (display == nullptr)
        return monitors;
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i)
        monitors.push_back(describe_monitor(gdk_display_get_monitor(display, i), i));
    return monitors;
}

std::optional<Monitor> primary_monitor() {
    GdkDisplay* display = gdk_display_get_default();
    const int count = display != nullptr ? gdk_display_get_n_monitors(display) : 0;
    if (count == 0)
        return std::nullopt;
    // X11 has no primary monitor unless one was set (xrandr --primary).
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // The primary monitor's index is found by scanning; when nothing matches, monitor 0 is
    // described instead.
    for (int i = 0; i < count; ++i) {
        if (gdk_display_get_monitor(display, i) == primary)
            return describe_monitor(primary, i);
    }
    return describe_monitor(gdk_display_get_monitor(display, 0), 0);
}

std::optional<PhysicalPosition> pointer_position() {
    GdkDisplay* display = gdk_display_get_default();
    GdkSeat* seat = display != nullptr ? gdk_display_get_default_seat(display) : nullptr;
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer == nullptr)
        return std::nullopt;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // GDK gives scaled pixels; the monitor under the pointer says by how much.
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, x, y);
    // With no monitor under the point, a scale of 1 is assumed.
    const int scale = monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : 1;
    return PhysicalPosition{x * scale, y * scale};
}

std::optional<MonitorOfWindow> monitor_of(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window));
    if (display == nullptr || gdk_window == nullptr)
        return std::nullopt;
    GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gdk_window);
    if (monitor == nullptr)
        return std::nullopt;
    // The index is found by scanning the display's list; a monitor not in it yields nothing.
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
        if (gdk_display_get_monitor(display, i) == monitor)
            return MonitorOfWindow{monitor, i};
    }
    return std::nullopt;
}

} // namespace skiff::gtk
