#pragma once

#include "skiff/image.hpp"

namespace vantorra {

// The 32-by-32 application icon (native/icons/32x32.png) as compiled-in RGBA, decoded at build
// time by tools/icon_rgba_gen. Refers to static storage; nothing is copied.
skiff::ImageView default_window_icon();

} // namespace vantorra
