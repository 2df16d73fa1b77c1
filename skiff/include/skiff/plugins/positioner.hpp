#pragma once

#include <memory>

#include "skiff/plugin.hpp"

namespace skiff::positioner {

enum class Position {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    TopCenter,
    BottomCenter,
    LeftCenter,
    RightCenter,
    Center,
};

class PositionerPlugin final : public Plugin {
  public:
    std::string_view name() const override { return "positioner"; }
    bool handle_command(const AppHandle& app, std::string_view command, Invocation& invocation,
                        std::span<const acl::CommandGrant> grants) override;
};

// Where the window's outer top-left corner goes on `monitor` for `position`; each half is an
// integer division of its own.
PhysicalPosition position_on_monitor(Position position, const Monitor& monitor,
                                     PhysicalSize outer_size);

// Moves the window (frame included) to `position` on the monitor it is on now.
Result<void> place_window(const WebviewWindow& window, Position position);

std::unique_ptr<Plugin> init();

} // namespace skiff::positioner
