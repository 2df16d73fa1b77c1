#pragma once

#include "skiff/plugin.hpp"

#include <memory>
#include <vector>

namespace skiff::detail {

// The shell's own command groups ("plugin:window|…", "plugin:event|…", …): served like plug-ins
// but part of every application, and not in its plug-in list.
std::vector<std::shared_ptr<Plugin>> make_core_command_groups();

} // namespace skiff::detail
