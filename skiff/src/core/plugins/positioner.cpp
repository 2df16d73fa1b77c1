/*
 * Moves the calling window to one of nine fixed places on the monitor it is on. `move_window` maps
 * the page's position name to a `Position`, finds the caller's window by label, and hands it to
 * `place_window`. `place_window` reads the window's monitor and outer size, lets
 * `position_on_monitor` compute the top-left corner, and sets it. Errors from reading the monitor
 * or the size are returned unchanged.
 */
#include "skiff/plugins/positioner.hpp"

#include "../commands/args.hpp"
#include "../commands/command_table.hpp"
#include "skiff/invoke.hpp"

#include <array>
#include <cstdint>
#include <fmt/core.h>

namespace skiff::positioner {

// Computes in 64 bits, then narrows to 32. For a monitor at (0,0) sized 1920x1080 and a window of
// 801x600, right is 1119, bottom is 480, and the centre is (960-400, 540-300) = (560, 240).
PhysicalPosition position_on_monitor(Position position, const Monitor& monitor,
                                     PhysicalSize outer_size) {
    const std::int64_t left = monitor.position.x;
    const std::int64_t top = monitor.position.y;
    // A window wider or taller than its monitor gives a right or bottom edge before the monitor's
    // left or top edge.
    const std::int64_t right = left + monitor.size.width - outer_size.width;
    const std::int64_t bottom = top + monitor.size.height - outer_size.height;
    // Each half is an integer division of its own.
    const std::int64_t centre_x =
        left + std::int64_t{monitor.size.width} / 2 - std::int64_t{outer_size.width} / 2;
    const std::int64_t centre_y =
        top + std::int64_t{monitor.size.height} / 2 - std::int64_t{outer_size.height} / 2;
    // Starting at the top-left corner means each case changes only the coordinates it moves.
    std::int64_t x = left, y = top;
    switch (position) {
    case Position::TopLeft:
        break;
    case Position::TopRight:
        x = right;
        break;
    case Position::BottomLeft:
        y = bottom;
        break;
    case Position::BottomRight:
        x = right, y = bottom;
        break;
    case Position::TopCenter:
        x = centre_x;
        break;
    case Position::BottomCenter:
        x = centre_x, y = bottom;
        break;
    case Position::LeftCenter:
        y = centre_y;
        break;
    case Position::RightCenter:
        x = right, y = centre_y;
        break;
    case Position::Center:
        x = centre_x, y = centre_y;
        break;
    }
    // Narrowed back to the 32-bit physical coordinates the window takes.
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

// Failures to query the monitor or the size come back with their own error.
Result<void> place_window(const WebviewWindow& window, Position position) {
    auto monitor = window.current_monitor();
    if (!monitor)
        return std::unexpected(monitor.error());
    // The query succeeded but found no monitor, so there is nothing to place the window on.
    if (!*monitor)
        return fail("window `" + window.label() + "` is on no monitor");
    auto size = window.outer_size();
    if (!size)
        return std::unexpected(size.error());
    return window.set_outer_position(position_on_monitor(position, **monitor, *size));
}

namespace {

using namespace detail::commands;

// Pairs the name a page sends with its `Position`.
struct NamedPosition {
    std::string_view name;
    Position position;
};

// Names are compared exactly, so case matters: `center` is not accepted.
constexpr std::array named_positions = {
    NamedPosition{"TopLeft", Position::TopLeft},
    NamedPosition{"TopRight", Position::TopRight},
    NamedPosition{"BottomLeft", Position::BottomLeft},
    NamedPosition{"BottomRight", Position::BottomRight},
    NamedPosition{"TopCenter", Position::TopCenter},
    NamedPosition{"BottomCenter", Position::BottomCenter},
    NamedPosition{"LeftCenter", Position::LeftCenter},
    NamedPosition{"RightCenter", Position::RightCenter},
    NamedPosition{"Center", Position::Center},
};

// {position}: moves the calling window to that place on its monitor. Places relative to the tray
// icon need its position, which this platform's tray does not give.
Result<Json> move_window(const AppHandle& app, const Invocation& invocation) {
    SKIFF_TRY(name, invocation.string_arg("position"));
    // Linear search by name over the nine entries.
    auto found = std::ranges::find(named_positions, *name, &NamedPosition::name);
    if (found == named_positions.end())
        return std::unexpected(arg_error(
            invocation, "position",
            fmt::format("unknown position `{}`; expected TopLeft, TopRight, BottomLeft, "
                        "BottomRight, TopCenter, BottomCenter, LeftCenter, RightCenter or Center",
                        *name)));
    // Only the window that made the call is moved; the page cannot name another one.
    auto window = app.find_webview_window(invocation.caller().window_label);
    if (!window)
        return fail(fmt::format("window `{}` not found", invocation.caller().window_label));
    SKIFF_TRY(placed, place_window(*window, found->position));
    return nullptr;
}

} // namespace

// The single command `move_window` is served, and grants are not consulted.
bool PositionerPlugin::handle_command(const AppHandle& app, std::string_view command,
                                      Invocation& invocation, std::span<const acl::CommandGrant>) {
    const CommandEntry table[] = {{"move_window", answer_with(move_window)}};
    return serve(table, command, app, invocation);
}

// Entry point that creates the plug-in, owned by the caller.
std::unique_ptr<Plugin> init() {
    return std::make_unique<PositionerPlugin>();
}

} // namespace skiff::positioner
