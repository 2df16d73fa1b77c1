#pragma once

#include "skiff/app.hpp"
#include "skiff/plugins/global_shortcut.hpp"

#include <cstdint>

namespace skiff::detail {

// A plug-in that takes the presses and releases of its system-wide key grabs.
class ShortcutReceiver {
  public:
    virtual ~ShortcutReceiver() = default;
    virtual void shortcut_event(const AppHandle& app, std::uint32_t shortcut_id,
                                global_shortcut::ShortcutState state) = 0;
};

} // namespace skiff::detail
