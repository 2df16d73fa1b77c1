#pragma once

// How a shortcut of the global-shortcut plug-in is spelled in X11 terms.

#include "skiff/plugins/global_shortcut.hpp"

#include <cstdint>
#include <optional>

namespace skiff::gtk {

// The X keysym of the key at a W3C code's position on a US keyboard; none for a key that has no
// keysym to grab by.
std::optional<std::uint32_t> keysym_of(global_shortcut::Code code);

// The X modifier mask of a set of modifier flags; none when one of them has no X modifier that a
// key grab can ask for (the lock keys, Fn, Symbol).
std::optional<unsigned> x_modifier_mask(global_shortcut::Modifiers mods);

} // namespace skiff::gtk
