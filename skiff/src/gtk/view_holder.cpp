/*
 * Defines SkiffViewHolder, a windowless GtkBin subclass. For both minimum and natural size, in
 * either direction, it reports its child's minimum and ignores any width or height it is offered.
 * It hands its whole allocation to the child. An absent or hidden child makes it ask for 0 by 0.
 */
#include "gtk/view_holder.hpp"

namespace {

struct SkiffViewHolder {
    GtkBin parent_instance;
};

struct SkiffViewHolderClass {
    GtkBinClass parent_class;
};

G_DEFINE_TYPE(SkiffViewHolder, skiff_view_holder, GTK_TYPE_BIN)

GtkWidget* visible_child(GtkWidget* holder) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(holder));
    return child != nullptr && gtk_widget_get_visible(child) ? child : nullptr;
}

void minimum_width(GtkWidget* holder, int* minimum, int* natural) {
    int size = 0;
    // Only the child's minimum is read; its natural size is never asked for.
    if (GtkWidget* child = visible_child(holder))
        gtk_widget_get_preferred_width(child, &size, nullptr);
    *minimum = *natural = size;
}

void minimum_height(GtkWidget* holder, int* minimum, int* natural) {
    int size = 0;
    if (GtkWidget* child = visible_child(holder))
        gtk_widget_get_preferred_height(child, &size, nullptr);
    *minimum = *natural = size;
}

// The offered width is ignored: the child's plain minimum height holds at any width.
void minimum_height_for_width(GtkWidget* holder, int, int* minimum, int* natural) {
    minimum_height(holder, minimum, natural);
}

void minimum_width_for_height(GtkWidget* holder, int, int* minimum, int* natural) {
    minimum_width(holder, minimum, natural);
}

// The child gets exactly the holder's rectangle, with no border or padding.
void allocate(GtkWidget* holder, GtkAllocation* allocation) {
    gtk_widget_set_allocation(holder, allocation);
    if (GtkWidget* child = visible_child(holder))
        gtk_widget_size_allocate(child, allocation);
}

void skiff_view_holder_class_init(SkiffViewHolderClass* holder_class) {
    auto* widget_class = GTK_WIDGET_CLASS(holder_class);
    widget_class->get_preferred_width = minimum_width;
    widget_class->get_preferred_height = minimum_height;
    widget_class->get_preferred_height_for_width = minimum_height_for_width;
    widget_class->get_preferred_width_for_height = minimum_width_for_height;
    widget_class->size_allocate = allocate;
}

void skiff_view_holder_init(SkiffViewHolder* holder) {
    // Without a window of its own the holder draws into its parent's window, so its allocation is
    // in the parent's coordinates and is passed on to the child unchanged.
    gtk_widget_set_has_window(GTK_WIDGET(holder), FALSE);
}

} // namespace

namespace skiff::gtk {

GtkWidget* view_holder_new() {
    return GTK_WIDGET(g_object_new(skiff_view_holder_get_type(), nullptr));
}

} // namespace skiff::gtk
