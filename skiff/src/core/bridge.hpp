#pragma once

#include "app_state.hpp"

#include <string_view>

namespace skiff::detail {

// Larger requests are refused before they are parsed.
inline constexpr std::size_t max_request_bytes = 16 * 1024 * 1024;

// Reads a page's request {"cmd": NAME, "args": {...}} or {"cmd": NAME, "raw": [bytes]}.
Result<Invocation> parse_invocation(const CommandSource& source, std::string_view request,
                                    const InvokeReply& reply);

// Plug-in commands go, after the access check, to the plug-in they name; every other command to
// the invoke hook. Whatever nothing handles is answered "Command NAME not found".
void dispatch_invocation(AppState& app, Invocation invocation);

} // namespace skiff::detail
