#pragma once

// What the window manager may do to a window (move, resize, minimise, maximise, close), sent as
// the Motif window-manager hints. GTK 3 has no maximisable flag, so this is where it lives; the
// window manager derives its allowed actions and title-bar buttons from these hints.

#include <gdk/gdk.h>

namespace skiff::gtk {

struct WindowAbilities {
    bool resizable = true;
    bool maximizable = true;
    bool minimizable = true;
    bool closable = true;
};

GdkWMFunction wm_functions(const WindowAbilities& abilities);

// Sets the hints on a realized window; nothing for one that is not.
void apply_wm_functions(GdkWindow* window, const WindowAbilities& abilities);

} // namespace skiff::gtk
