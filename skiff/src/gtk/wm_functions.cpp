#include "gtk/wm_functions.hpp"

namespace skiff::gtk {

GdkWMFunction wm_functions(const WindowAbilities& abilities) {
    // Listed explicitly: GDK_FUNC_ALL would turn the list into the functions taken away.
    unsigned functions = GDK_FUNC_MOVE;
    if (abilities.resizable)
        functions |= GDK_FUNC_RESIZE;
    if (abilities.maximizable)
        functions |= GDK_FUNC_MAXIMIZE;
    if (abilities.minimizable)
        functions |= GDK_FUNC_MINIMIZE;
    if (abilities.closable)
        functions |= GDK_FUNC_CLOSE;
    return static_cast<GdkWMFunction>(functions);
}

void apply_wm_functions(GdkWindow* window, const WindowAbilities& abilities) {
    if (window != nullptr)
        gdk_window_set_functions(window, wm_functions(abilities));
}

} // namespace skiff::gtk
