/*
 * Checks the table from platform-neutral key codes to X keysyms and from shortcut modifiers to X
 * modifier masks. Expected values come from Xlib itself rather than from literal numbers. The
 * tests also require that codes without a keysym report none and that no two codes share a keysym.
 */
#include "gtk/keysyms.hpp"

#include <X11/X.h>
#include <X11/Xlib.h>
// Xlib's None and Bool macros would break GoogleTest's names.
#undef Bool
#undef None

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace {

using skiff::global_shortcut::Code;
namespace gs = skiff::global_shortcut;

// Expands the key-code list macro so every Code is covered, including any added later.
std::vector<Code> all_codes() {
    return {
#define SKIFF_TEST_CODE(name) Code::name,
        SKIFF_KEY_CODES(SKIFF_TEST_CODE)
#undef SKIFF_TEST_CODE
    };
}

// Expected keysyms by their X names, so the table is checked against Xlib's own spelling.
TEST(Keysyms, KeysAtTheirUsPositions) {
    const std::pair<Code, const char*> cases[] = {
        {Code::KeyA, "a"},
        {Code::KeyZ, "z"},
        {Code::Digit0, "0"},
        {Code::Digit9, "9"},
        {Code::F1, "F1"},
        {Code::F11, "F11"},
        {Code::F24, "F24"},
        {Code::F35, "F35"},
        {Code::Escape, "Escape"},
        {Code::Enter, "Return"},
        {Code::Space, "space"},
        {Code::Tab, "Tab"},
        {Code::Backspace, "BackSpace"},
        {Code::ArrowUp, "Up"},
        {Code::ArrowLeft, "Left"},
        {Code::Home, "Home"},
        {Code::End, "End"},
        {Code::PageUp, "Prior"},
        {Code::PageDown, "Next"},
        {Code::Insert, "Insert"},
        {Code::Delete, "Delete"},
        {Code::Backquote, "grave"},
        {Code::Minus, "minus"},
        {Code::Equal, "equal"},
        {Code::BracketLeft, "bracketleft"},
        {Code::Backslash, "backslash"},
        {Code::Semicolon, "semicolon"},
        {Code::Quote, "apostrophe"},
        {Code::Comma, "comma"},
        {Code::Period, "period"},
        {Code::Slash, "slash"},
        {Code::Numpad0, "KP_0"},
        {Code::Numpad9, "KP_9"},
        {Code::NumpadEnter, "KP_Enter"},
        {Code::PrintScreen, "Print"},
        {Code::MetaLeft, "Super_L"},
        {Code::MediaPlayPause, "XF86AudioPlay"},
        {Code::AudioVolumeUp, "XF86AudioRaiseVolume"},
    };
    for (const auto& [code, name] : cases) {
        SCOPED_TRACE(name);
        const KeySym expected = XStringToKeysym(name);
        // Guards against a misspelt name, which Xlib would turn into NoSymbol and make the
        // comparison meaningless.
        ASSERT_NE(expected, static_cast<KeySym>(NoSymbol)) << "unknown keysym name";
        EXPECT_EQ(skiff::gtk::keysym_of(code), expected);
    }
}

TEST(Keysyms, KeysWithoutKeysymHaveNone) {
    // A sample of codes the table leaves without a keysym; they must give an empty optional rather
    // than some default keysym.
    for (Code code : {Code::Unidentified, Code::Fn, Code::FnLock, Code::Lang1, Code::IntlRo,
                      Code::NumpadMemoryAdd, Code::ZoomToggle})
        EXPECT_EQ(skiff::gtk::keysym_of(code), std::nullopt) << static_cast<int>(code);
}

// Two codes on one keysym would grab one key for two shortcuts.
TEST(Keysyms, NoTwoCodesShareAKeysym) {
    // emplace does not overwrite, so on a clash it->second is the earlier code, and both codes
    // appear in the message.
    std::map<std::uint32_t, Code> seen;
    for (Code code : all_codes()) {
        auto keysym = skiff::gtk::keysym_of(code);
        if (!keysym)
            continue;
        auto [it, inserted] = seen.emplace(*keysym, code);
        EXPECT_TRUE(inserted) << "codes " << static_cast<int>(it->second) << " and "
                              << static_cast<int>(code) << " share keysym " << *keysym;
    }
}

TEST(Keysyms, ModifierMasks) {
    // Super and meta both land on Mod4Mask, and an empty set gives 0. A lock modifier or fn
    // anywhere in the set makes the whole set unmappable, even beside alt.
    const std::pair<gs::Modifiers, std::optional<unsigned>> cases[] = {
        {0, 0u},
        {gs::alt, Mod1Mask},
        {gs::control | gs::shift, ControlMask | ShiftMask},
        {gs::super, Mod4Mask},
        {gs::meta, Mod4Mask},
        {gs::alt | gs::super | gs::control | gs::shift,
         Mod1Mask | Mod4Mask | ControlMask | ShiftMask},
        {gs::caps_lock, std::nullopt},
        {gs::num_lock, std::nullopt},
        {gs::alt | gs::fn, std::nullopt},
        {gs::symbol_lock, std::nullopt},
    };
    for (const auto& [mods, expected] : cases)
        EXPECT_EQ(skiff::gtk::x_modifier_mask(mods), expected) << "mods " << mods;
}

} // namespace
