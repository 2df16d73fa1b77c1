#pragma once

// The frame a window manager puts around a toplevel window, in physical pixels.

#include <gdk/gdk.h>

namespace skiff::gtk {

struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};

// The frame the window manager will add to a realized window it does not manage yet (never
// shown, or hidden), asked of it and waited for briefly. Only the X connection is read meanwhile:
// no event is dispatched, so no handler runs. Without an answer in time, its last answer stands;
// no frame when it cannot be asked or never answered.
FrameExtents expected_frame_extents(GdkWindow* window);

} // namespace skiff::gtk
