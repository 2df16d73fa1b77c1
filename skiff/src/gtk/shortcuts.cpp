#include "gtk/shortcuts.hpp"

#include "gtk/keysyms.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace skiff::gtk {

struct ShortcutGrabber::Shared {
    explicit Shared(detail::EventSink& sink) : sink(sink) {}

    detail::EventSink& sink;
    GdkDisplay* gdk_display = nullptr; // null when the display is not an X11 one
    Display* display = nullptr;
    Window root = 0;
    // With detectable auto-repeat the server sends a held key's repeats as presses only; without
    // it each repeat is a release and a press with the same time stamp.
    bool detectable_repeat = false;
    // Lock modifiers that a combination must work with whether they are on or off.
    unsigned lock_mask = LockMask;
    GrabbedKeys keys;
};

namespace {

using Shared = ShortcutGrabber::Shared;

constexpr unsigned core_modifiers =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

// The modifier bit that a lock key sets, as the server's modifier map has it now (Num Lock is
// usually Mod2, Scroll Lock often on none).
unsigned modifier_of_keysym(Display* display, KeySym keysym) {
    KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0)
        return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return 0;
    unsigned mask = 0;
    for (int mod = 0; mod < 8; ++mod)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[mod * map->max_keypermod + k] == keycode)
                mask |= 1u << mod;
    XFreeModifiermap(map);
    return mask;
}

// Every combination of the lock bits, none included.
std::vector<unsigned> lock_variants(unsigned lock_mask) {
    std::vector<unsigned> variants{0};
    for (unsigned bit = 1; bit <= Mod5Mask; bit <<= 1) {
        if (!(lock_mask & bit))
            continue;
        for (std::size_t i = 0, n = variants.size(); i < n; ++i)
            variants.push_back(variants[i] | bit);
    }
    return variants;
}

void ungrab(const Shared& shared, unsigned keycode, unsigned mods,
            const std::vector<unsigned>& variants) {
    gdk_x11_display_error_trap_push(shared.gdk_display);
    for (unsigned variant : variants)
        XUngrabKey(shared.display, static_cast<int>(keycode), mods | variant, shared.root);
    gdk_x11_display_error_trap_pop_ignored(shared.gdk_display);
}

// True when the release in `event` is half of an auto-repeat: a press of the same key with the
// same time stamp follows at once.
bool is_repeat_release(Display* display, const XKeyEvent& event) {
    if (XEventsQueued(display, QueuedAfterReading) == 0)
        return false;
    XEvent next;
    XPeekEvent(display, &next);
    return next.type == KeyPress && next.xkey.keycode == event.keycode &&
           next.xkey.time == event.time;
}

GdkFilterReturn on_x_event(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto& shared = *static_cast<Shared*>(data);
    auto& event = *static_cast<XEvent*>(native);
    if (event.type != KeyPress && event.type != KeyRelease)
        return GDK_FILTER_CONTINUE;
    const XKeyEvent& key = event.xkey;
    // Key events that a grab brings are reported to the root window; a release may go to a
    // window of ours instead when we grabbed the keyboard meanwhile (an open menu), and must
    // still end the press.
    const bool grabbed = key.window == shared.root;
    if (event.type == KeyPress) {
        if (!grabbed)
            return GDK_FILTER_CONTINUE;
        if (shared.keys.is_held(key.keycode))
            return GDK_FILTER_REMOVE;
        unsigned mods = key.state & core_modifiers & ~shared.lock_mask;
        auto id = shared.keys.press(key.keycode, mods);
        if (!id)
            return GDK_FILTER_CONTINUE;
        shared.sink.shortcut_event(*id, global_shortcut::ShortcutState::pressed);
        return GDK_FILTER_REMOVE;
    }
    if (!shared.keys.is_held(key.keycode))
        return GDK_FILTER_CONTINUE;
    if (!shared.detectable_repeat && is_repeat_release(shared.display, key))
        return grabbed ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
    auto id = shared.keys.release(key.keycode);
    shared.sink.shortcut_event(*id, global_shortcut::ShortcutState::released);
    return grabbed ? GDK_FILTER_REMOVE : GDK_FILTER_CONTINUE;
}

// Starts listening on the default display once GTK has one; false while it has none that is X11.
bool attach(Shared& shared) {
    if (shared.display)
        return true;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display))
        return false;
    shared.gdk_display = display;
    shared.display = GDK_DISPLAY_XDISPLAY(display);
    shared.root = DefaultRootWindow(shared.display);
    Bool supported = False;
    shared.detectable_repeat =
        XkbSetDetectableAutoRepeat(shared.display, True, &supported) && supported;
    // A filter for every window rather than the root's alone: see on_x_event.
    gdk_window_add_filter(nullptr, on_x_event, &shared);
    return true;
}

class X11ShortcutGrab final : public detail::ShortcutGrab {
  public:
    X11ShortcutGrab(std::shared_ptr<Shared> shared, GrabbedKeys::Combination combination,
                    std::vector<unsigned> variants)
        : shared_(std::move(shared)), combination_(combination), variants_(std::move(variants)) {}

    ~X11ShortcutGrab() override {
        ungrab(*shared_, combination_.keycode, combination_.mods, variants_);
        shared_->keys.remove(combination_);
    }

  private:
    std::shared_ptr<Shared> shared_;
    GrabbedKeys::Combination combination_;
    std::vector<unsigned> variants_;
};

} // namespace

ShortcutGrabber::ShortcutGrabber(detail::EventSink& sink)
    : shared_(std::make_shared<Shared>(sink)) {
    attach(*shared_);
}

ShortcutGrabber::~ShortcutGrabber() {
    if (shared_->gdk_display)
        gdk_window_remove_filter(nullptr, on_x_event, shared_.get());
}

Result<std::unique_ptr<detail::ShortcutGrab>>
ShortcutGrabber::grab(const global_shortcut::Shortcut& shortcut) {
    const auto failure = [&](const std::string& why) {
        return fail("failed to register shortcut " + shortcut.to_string() + ": " + why);
    };
    Shared& shared = *shared_;
    if (!attach(shared))
        return failure("global shortcuts need an X11 display");
    auto keysym = keysym_of(shortcut.key);
    if (!keysym)
        return failure("the key cannot be grabbed");
    auto mods = x_modifier_mask(shortcut.mods);
    if (!mods)
        return failure("a modifier cannot be grabbed");
    KeyCode keycode = XKeysymToKeycode(shared.display, *keysym);
    if (keycode == 0)
        return failure("the key is not on this keyboard");

    shared.lock_mask = LockMask | modifier_of_keysym(shared.display, XK_Num_Lock) |
                       modifier_of_keysym(shared.display, XK_Scroll_Lock);
    const GrabbedKeys::Combination combination{keycode, *mods};
    if (!shared.keys.add(shortcut.id(), combination))
        return failure("the key combination is registered already");

    auto variants = lock_variants(shared.lock_mask);
    gdk_x11_display_error_trap_push(shared.gdk_display);
    for (unsigned variant : variants)
        XGrabKey(shared.display, keycode, *mods | variant, shared.root, False, GrabModeAsync,
                 GrabModeAsync);
    // BadAccess: another client grabs one of the variants.
    if (gdk_x11_display_error_trap_pop(shared.gdk_display) != 0) {
        ungrab(shared, keycode, *mods, variants);
        shared.keys.remove(combination);
        return failure("the key combination is held by another program");
    }
    return std::make_unique<X11ShortcutGrab>(shared_, combination, std::move(variants));
}

} // namespace skiff::gtk
