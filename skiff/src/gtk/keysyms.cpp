/*
 * Translates the global-shortcut plug-in's key codes and modifier flags into X11 keysyms and
 * modifier masks for a key grab. keysym_of maps the letter, digit, keypad-digit and function-key
 * runs by offset, because both the codes and the keysyms of each run are consecutive. It looks
 * every other key up in a fixed table. x_modifier_mask ORs together the X mask of each known flag.
 * Either one answers nothing when some part has no X counterpart, so a caller can refuse the
 * shortcut instead of grabbing a different key.
 */
#include "gtk/keysyms.hpp"

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <algorithm>
#include <iterator>

namespace skiff::gtk {

namespace {

using global_shortcut::Code;

// Offset of `code` within the run of consecutive codes [first, last], if it lies there.
std::optional<std::uint32_t> offset_in(Code code, Code first, Code last) {
    // Compares enum values, so a run holds only as long as its codes stay adjacent, in order, in
    // Code's declaration.
    if (code < first || code > last)
        return std::nullopt;
    return static_cast<std::uint32_t>(code) - static_cast<std::uint32_t>(first);
}

struct KeyAndKeysym {
    Code code;
    std::uint32_t keysym;
};

// Keys outside the runs of letters, digits, keypad digits and function keys.
constexpr KeyAndKeysym single_keys[] = {
    {Code::Backquote, XK_grave},
    {Code::Backslash, XK_backslash},
    {Code::BracketLeft, XK_bracketleft},
    {Code::BracketRight, XK_bracketright},
    {Code::Comma, XK_comma},
    {Code::Equal, XK_equal},
    {Code::IntlBackslash, XK_less},
    {Code::Minus, XK_minus},
    {Code::Period, XK_period},
    {Code::Quote, XK_apostrophe},
    {Code::Semicolon, XK_semicolon},
    {Code::Slash, XK_slash},
    {Code::AltLeft, XK_Alt_L},
    {Code::AltRight, XK_Alt_R},
    {Code::Backspace, XK_BackSpace},
    {Code::CapsLock, XK_Caps_Lock},
    {Code::ContextMenu, XK_Menu},
    {Code::ControlLeft, XK_Control_L},
    {Code::ControlRight, XK_Control_R},
    {Code::Enter, XK_Return},
    {Code::MetaLeft, XK_Super_L},
    {Code::MetaRight, XK_Super_R},
    {Code::ShiftLeft, XK_Shift_L},
    {Code::ShiftRight, XK_Shift_R},
    {Code::Space, XK_space},
    {Code::Tab, XK_Tab},
    {Code::Delete, XK_Delete},
    {Code::End, XK_End},
    {Code::Help, XK_Help},
    {Code::Home, XK_Home},
    {Code::Insert, XK_Insert},
    {Code::PageDown, XK_Page_Down},
    {Code::PageUp, XK_Page_Up},
    {Code::ArrowDown, XK_Down},
    {Code::ArrowLeft, XK_Left},
    {Code::ArrowRight, XK_Right},
    {Code::ArrowUp, XK_Up},
    {Code::NumLock, XK_Num_Lock},
    {Code::NumpadAdd, XK_KP_Add},
    {Code::NumpadDecimal, XK_KP_Decimal},
    {Code::NumpadDivide, XK_KP_Divide},
    {Code::NumpadEnter, XK_KP_Enter},
    {Code::NumpadEqual, XK_KP_Equal},
    {Code::NumpadMultiply, XK_KP_Multiply},
    {Code::NumpadSubtract, XK_KP_Subtract},
    {Code::Escape, XK_Escape},
    {Code::PrintScreen, XK_Print},
    {Code::ScrollLock, XK_Scroll_Lock},
    {Code::Pause, XK_Pause},
    {Code::BrowserBack, XF86XK_Back},
    {Code::BrowserFavorites, XF86XK_Favorites},
    {Code::BrowserForward, XF86XK_Forward},
    {Code::BrowserHome, XF86XK_HomePage},
    {Code::BrowserRefresh, XF86XK_Refresh},
    {Code::BrowserSearch, XF86XK_Search},
    {Code::BrowserStop, XF86XK_Stop},
    {Code::LaunchMail, XF86XK_Mail},
    {Code::MediaPlayPause, XF86XK_AudioPlay},
    {Code::MediaStop, XF86XK_AudioStop},
    {Code::MediaTrackNext, XF86XK_AudioNext},
    {Code::MediaTrackPrevious, XF86XK_AudioPrev},
    {Code::AudioVolumeDown, XF86XK_AudioLowerVolume},
    {Code::AudioVolumeMute, XF86XK_AudioMute},
    {Code::AudioVolumeUp, XF86XK_AudioRaiseVolume},
};

} // namespace

std::optional<std::uint32_t> keysym_of(Code code) {
    // Example: Code::KeyC lies 2 past KeyA, giving XK_a + 2, the keysym of lowercase c; Code::F13
    // gives XK_F1 + 12.
    if (auto i = offset_in(code, Code::KeyA, Code::KeyZ))
        return XK_a + *i;
    if (auto i = offset_in(code, Code::Digit0, Code::Digit9))
        return XK_0 + *i;
    if (auto i = offset_in(code, Code::Numpad0, Code::Numpad9))
        return XK_KP_0 + *i;
    if (auto i = offset_in(code, Code::F1, Code::F35))
        return XK_F1 + *i;
    // Linear search by each entry's code field. A code that is in none of the runs and not in the
    // table answers nothing.
    auto key = std::ranges::find(single_keys, code, &KeyAndKeysym::code);
    if (key == std::end(single_keys))
        return std::nullopt;
    return key->keysym;
}

std::optional<unsigned> x_modifier_mask(global_shortcut::Modifiers mods) {
    namespace gs = global_shortcut;
    struct Pair {
        gs::Modifiers flag;
        unsigned mask;
    };
    // Alt and AltGr sit on Mod1 and Mod5, Super, Meta and Hyper on Mod4 in the usual X keymaps.
    static constexpr Pair pairs[] = {
        {gs::alt, Mod1Mask},    {gs::alt_graph, Mod5Mask}, {gs::control, ControlMask},
        {gs::shift, ShiftMask}, {gs::super, Mod4Mask},     {gs::meta, Mod4Mask},
        {gs::hyper, Mod4Mask},
    };
    unsigned mask = 0;
    // Each matched flag is cleared from mods, so whatever is left after the loop is a flag with no
    // X modifier. Example: alt|shift gives Mod1Mask|ShiftMask and leaves 0; super|meta both fold
    // into a single Mod4Mask.
    for (const auto& pair : pairs) {
        if (mods & pair.flag) {
            mask |= pair.mask;
            mods &= ~pair.flag;
        }
    }
    // Any leftover flag refuses the whole set, rather than grabbing with fewer modifiers than were
    // asked for.
    if (mods != 0)
        return std::nullopt;
    return mask;
}

} // namespace skiff::gtk
