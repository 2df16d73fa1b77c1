#pragma once

#include <gtk/gtk.h>

namespace skiff::gtk {

// A container for the web view that passes on its minimum size but asks for nothing more. The
// web view gives its page's size as its natural size, and GTK sizes a window that is not
// resizable to its content's natural size: the window would grow to every tall page.
GtkWidget* view_holder_new();

} // namespace skiff::gtk
