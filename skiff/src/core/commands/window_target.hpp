#pragma once

// What the window and web-view groups share: the window a command acts on and the JSON forms of
// geometry.

#include "skiff/app.hpp"
#include "skiff/geometry.hpp"
#include "skiff/invoke.hpp"

#include <optional>

namespace skiff::detail::commands {

// The window named by the `label` argument when there is one, else the calling window.
Result<WebviewWindow> target_window(const AppHandle& app, const Invocation& invocation);

Json position_json(PhysicalPosition position);
Json size_json(PhysicalSize size);
Json monitor_json(const std::optional<Monitor>& monitor);

} // namespace skiff::detail::commands
