/*
 * Shows a tray icon through the deprecated GtkStatusIcon and reports what the user does with it.
 * The constructor sets the icon's image, tooltip and menu from the spec, then routes button
 * presses and releases to handle_button. handle_button reports each as a click to the sink and, on
 * a press, may pop up the menu. Each menu widget has a heap ItemBinding that ties it to the
 * shell's shared item state. Before every popup, sync_item copies that state onto the widgets,
 * with syncing_ set so that the mark changes it makes are not reported as choices.
 */
#include "gtk/tray.hpp"

#include "core/app_state.hpp"

#include <climits>
#include <cstdint>
#include <gtk/gtk.h>
#include <string>
#include <vector>

namespace skiff::gtk {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// A widget we hold a reference of our own on, destroyed with it.
struct WidgetDestroy {
    // Destroy first, so the widget lets go of its children and handlers, then drop the reference
    // that g_object_ref_sink in build_menu gave us.
    void operator()(GtkWidget* widget) const {
        gtk_widget_destroy(widget);
        g_object_unref(widget);
    }
};
using WidgetPtr = std::unique_ptr<GtkWidget, WidgetDestroy>;

// GTK labels and tooltips take UTF-8 only: valid text comes back unchanged, anything else as the
// copy that g_utf8_make_valid builds with bad sequences replaced.
std::string valid_utf8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr))
        return text;
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string result(fixed);
    g_free(fixed);
    return result;
}

// None when the bytes do not make a width x height RGBA image.
GObjectPtr<GdkPixbuf> pixbuf_of(const Image& image) {
    // Computed in 64 bits so that the product cannot wrap: a 16 x 16 icon needs exactly 1024
    // bytes. The INT_MAX checks keep the int casts and the width * 4 row stride below in range.
    const std::uint64_t expected = std::uint64_t{image.width} * image.height * 4;
    if (image.width == 0 || image.height == 0 || image.rgba.size() != expected ||
        image.width > INT_MAX / 4 || image.height > INT_MAX)
        return nullptr;
    // The pixbuf keeps its own copy: the image may go away before the icon does.
    GBytes* bytes = g_bytes_new(image.rgba.data(), image.rgba.size());
    // Alpha on, 8 bits per sample and a row stride of width * 4 describe tightly packed RGBA rows.
    // The pixbuf takes its own reference on the bytes, so ours can be dropped.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(
        bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
        static_cast<int>(image.height), static_cast<int>(image.width) * 4);
    g_bytes_unref(bytes);
    return GObjectPtr<GdkPixbuf>(pixbuf);
}

// Buttons other than these three, such as side buttons, give none and are ignored.
std::optional<MouseButton> mouse_button_of(guint button) {
    switch (button) {
    case GDK_BUTTON_PRIMARY:
        return MouseButton::left;
    case GDK_BUTTON_MIDDLE:
        return MouseButton::middle;
    case GDK_BUTTON_SECONDARY:
        return MouseButton::right;
    default:
        return std::nullopt;
    }
}

// Only the GtkStatusIcon code between these macros has its deprecation warnings silenced.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

class StatusIconTray final : public detail::TrayBackend {
  public:
    StatusIconTray(const TrayIconSpec& spec, detail::EventSink& sink)
        : sink_(sink), id_(spec.id), menu_on_left_click_(spec.show_menu_on_left_click),
          icon_(gtk_status_icon_new()) {
        // An image whose bytes do not fit its size is skipped, leaving the icon without one.
        if (spec.icon)
            if (auto pixbuf = pixbuf_of(*spec.icon))
                gtk_status_icon_set_from_pixbuf(icon_.get(), pixbuf.get());
        if (spec.tooltip)
            gtk_status_icon_set_tooltip_text(icon_.get(), valid_utf8(*spec.tooltip).c_str());
        if (spec.menu)
            build_menu(*spec.menu);
        // Presses and releases share one handler, which tells them apart by event type.
        g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(on_button), this);
        g_signal_connect(icon_.get(), "button-release-event", G_CALLBACK(on_button), this);
        gtk_status_icon_set_visible(icon_.get(), TRUE);
    }

    // Disconnecting first means no button event can reach this object while it is being torn down.
    ~StatusIconTray() override {
        g_signal_handlers_disconnect_by_data(icon_.get(), this);
        gtk_status_icon_set_visible(icon_.get(), FALSE);
        // The menu goes first: its items point at the bindings.
        menu_.reset();
    }

    StatusIconTray(const StatusIconTray&) = delete;
    StatusIconTray& operator=(const StatusIconTray&) = delete;

  private:
    // The user data of an item's "activate" handler. It is held by unique_ptr so that its address
    // stays fixed while items_ grows.
    struct ItemBinding {
        StatusIconTray* tray;
        std::shared_ptr<detail::MenuItemState> state;
        GtkWidget* widget;
    };

    // Called only from the constructor. g_object_ref_sink turns the new menu's floating reference
    // into our own, which WidgetDestroy later drops.
    void build_menu(const Menu& menu) {
        menu_.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
        for (const MenuItem& item : menu.items()) {
            const auto& state = item.state();
            const std::string label = valid_utf8(state->text);
            GtkWidget* widget = state->kind == MenuItemKind::check
                                    ? gtk_check_menu_item_new_with_label(label.c_str())
                                    : gtk_menu_item_new_with_label(label.c_str());
            auto& binding = items_.emplace_back(std::make_unique<ItemBinding>(this, state, widget));
            // Synced before "activate" is connected, so the first setting of a check mark reaches
            // no handler.
            sync_item(*binding);
            g_signal_connect(widget, "activate", G_CALLBACK(on_item_activate), binding.get());
            gtk_menu_shell_append(GTK_MENU_SHELL(menu_.get()), widget);
        }
        gtk_widget_show_all(menu_.get());
    }

    // The shell may have changed an item's label, state or mark since the menu was built.
    void sync_item(const ItemBinding& binding) {
        const detail::MenuItemState& state = *binding.state;
        GtkMenuItem* item = GTK_MENU_ITEM(binding.widget);
        const std::string label = valid_utf8(state.text);
        // The label is only set when it differs from the one shown.
        if (label != gtk_menu_item_get_label(item))
            gtk_menu_item_set_label(item, label.c_str());
        gtk_widget_set_sensitive(binding.widget, state.enabled);
        if (state.kind == MenuItemKind::check) {
            // Setting the mark emits "activate"; that is not the user's choice.
            syncing_ = true;
            gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(binding.widget), state.checked);
            syncing_ = false;
        }
    }

    static void on_item_activate(GtkMenuItem*, gpointer data) {
        auto& binding = *static_cast<ItemBinding*>(data);
        if (binding.tray->syncing_)
            return;
        // GTK has flipped a check item's mark already; the shell flips the item's state.
        binding.tray->sink_.menu_item_chosen(binding.state);
    }

    static gboolean on_button(GtkStatusIcon*, GdkEventButton* event, gpointer data) {
        static_cast<StatusIconTray*>(data)->handle_button(*event);
        return TRUE;
    }

    // Example: a right press reports a down click and then pops up the menu; the right release
    // reports only an up click. A left press pops it up only when the spec asked for that, and a
    // middle press never does.
    void handle_button(const GdkEventButton& event) {
        // A double click reaches the handler as the presses and releases it is made of.
        if (event.type != GDK_BUTTON_PRESS && event.type != GDK_BUTTON_RELEASE)
            return;
        auto button = mouse_button_of(event.button);
        if (!button)
            return;
        const bool down = event.type == GDK_BUTTON_PRESS;
        report_click(event, *button, down);
        if (!down || !menu_)
            return;
        if (*button == MouseButton::right || (*button == MouseButton::left && menu_on_left_click_))
            popup_menu(event);
    }

    void report_click(const GdkEventButton& event, MouseButton button, bool down) {
        // GDK gives root coordinates in logical pixels; multiplying by the window's scale gives
        // device pixels, so x_root 100.5 at scale 2 becomes 201. Without a window the scale is
        // taken as 1.
        const int scale = event.window ? gdk_window_get_scale_factor(event.window) : 1;
        TrayIconEvent report{
            .id = id_,
            .position = {static_cast<std::int32_t>(event.x_root * scale),
                         static_cast<std::int32_t>(event.y_root * scale)},
            .rect = {},
            .kind = tray_event::Click{button, down ? MouseButtonState::down : MouseButtonState::up},
        };
        // The rect stays empty when GTK cannot tell the icon's geometry.
        GdkRectangle area{};
        if (gtk_status_icon_get_geometry(icon_.get(), nullptr, &area, nullptr))
            report.rect = {{area.x * scale, area.y * scale},
                           {static_cast<std::uint32_t>(area.width * scale),
                            static_cast<std::uint32_t>(area.height * scale)}};
        sink_.tray_icon_event(report);
    }

    void popup_menu(const GdkEventButton& event) {
        // Deeper than one main-loop level means the shell is waiting on this thread (a message
        // dialog); the program's handlers are held back meanwhile, and so is the menu.
        if (g_main_depth() > 1)
            return;
        for (const auto& binding : items_)
            sync_item(*binding);
        // The button event is passed so that the menu opens at the pointer.
        gtk_menu_popup_at_pointer(GTK_MENU(menu_.get()), reinterpret_cast<const GdkEvent*>(&event));
    }

    detail::EventSink& sink_;
    std::string id_;
    bool menu_on_left_click_;
    GObjectPtr<GtkStatusIcon> icon_;
    std::vector<std::unique_ptr<ItemBinding>> items_;
    WidgetPtr menu_;
    // True only while sync_item sets a check mark, during which on_item_activate reports nothing.
    bool syncing_ = false;
};

G_GNUC_END_IGNORE_DEPRECATIONS

} // namespace

// An id is required, and both id and text must be valid UTF-8. The error message passes the id
// through valid_utf8 because the id may itself be the invalid text.
Result<void> check_menu_item(const detail::MenuItemState& item) {
    if (item.id.empty())
        return fail("a menu item needs an id");
    for (const std::string* text : {&item.id, &item.text})
        if (!g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr))
            return fail("menu item `" + valid_utf8(item.id) + "`: text is not valid UTF-8");
    return {};
}

Result<std::unique_ptr<detail::TrayBackend>> create_tray(const TrayIconSpec& spec,
                                                         detail::EventSink& sink) {
    // Only the presence of a display is checked here; whether a tray ever embeds the icon is not
    // known at this point.
    if (!gdk_display_get_default())
        return fail("failed to create tray icon `" + spec.id + "`: there is no display");
    return std::make_unique<StatusIconTray>(spec, sink);
}

} // namespace skiff::gtk
