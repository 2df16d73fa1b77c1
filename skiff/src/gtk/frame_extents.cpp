#include "gtk/frame_extents.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <chrono>
#include <gdk/gdkx.h>
#include <memory>
#include <optional>
#include <poll.h>

namespace skiff::gtk {
namespace {

using Clock = std::chrono::steady_clock;

// A window manager answers within a round trip or two; one that never does must not stall the
// caller for long.
constexpr auto answer_timeout = std::chrono::milliseconds(200);
// Xlib may already hold the answer in its buffer, where polling the connection cannot see it.
constexpr auto longest_poll = std::chrono::milliseconds(10);

struct XFreeData {
    void operator()(unsigned char* data) const noexcept { XFree(data); }
};

std::optional<FrameExtents> read_frame_extents(Display* display, Window window, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long left_over = 0;
    unsigned char* raw = nullptr;
    const int status = XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL,
                                          &type, &format, &count, &left_over, &raw);
    const std::unique_ptr<unsigned char, XFreeData> data(raw);
    if (status != Success || type != XA_CARDINAL || format != 32 || count != 4 || !data)
        return std::nullopt;
    // Format 32 comes as longs, whatever their width.
    const auto* values = reinterpret_cast<const long*>(data.get());
    return FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                        static_cast<int>(values[2]), static_cast<int>(values[3])};
}

// Notes the window manager's answer among the queued events without taking any of them out of
// the queue: GDK still gets every one.
struct AnswerWatch {
    Window window;
    Atom property;
    unsigned long first_serial; // events generated after the request was sent carry at least this
    bool answered = false;
};

Bool note_answer(Display*, XEvent* event, XPointer watch_pointer) {
    auto& watch = *reinterpret_cast<AnswerWatch*>(watch_pointer);
    const XPropertyEvent& change = event->xproperty;
    if (event->type == PropertyNotify && change.window == watch.window &&
        change.atom == watch.property && change.serial >= watch.first_serial)
        watch.answered = true;
    return False;
}

void wait_for_answer(Display* display, AnswerWatch& watch) {
    const auto deadline = Clock::now() + answer_timeout;
    XEvent unused;
    for (;;) {
        // Reads what has arrived into Xlib's queue and looks through it.
        XCheckIfEvent(display, &unused, note_answer, reinterpret_cast<XPointer>(&watch));
        if (watch.answered)
            return;
        const auto remaining = deadline - Clock::now();
        if (remaining <= Clock::duration::zero())
            return;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            std::min<Clock::duration>(remaining, longest_poll));
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(wait.count()));
    }
}

} // namespace

FrameExtents expected_frame_extents(GdkWindow* window) {
    if (window == nullptr || !GDK_IS_X11_WINDOW(window))
        return {};
    // Also false without a window manager.
    if (!gdk_x11_screen_supports_net_wm_hint(
            gdk_window_get_screen(window),
            gdk_atom_intern_static_string("_NET_REQUEST_FRAME_EXTENTS")))
        return {};
    GdkDisplay* gdk_display = gdk_window_get_display(window);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display);
    const Window xid = GDK_WINDOW_XID(window);
    const Atom property = gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_FRAME_EXTENTS");

    // Asked every time, since the frame follows the decorations and state, which may have changed
    // since a previous answer.
    AnswerWatch watch{xid, property, NextRequest(display)};
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = xid;
    request.xclient.message_type =
        gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    XSendEvent(display, GDK_WINDOW_XID(gdk_screen_get_root_window(gdk_window_get_screen(window))),
               False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    wait_for_answer(display, watch);
    return read_frame_extents(display, xid, property).value_or(FrameExtents{});
}

} // namespace skiff::gtk
