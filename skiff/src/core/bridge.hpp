#pragma once

#include "app_state.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace skiff::detail {

// Larger requests are refused before they are parsed.
inline constexpr std::size_t max_request_bytes = 16 * 1024 * 1024;
// Deeper requests are refused before any value is built from them: the JSON values' copies,
// comparisons and text forms recurse once per level. No command takes arguments nearly this deep.
inline constexpr std::size_t max_request_depth = 256;

// What a first pass over the request text finds without building any value: the command name.
struct RequestHead {
    std::string command;
};

// Checks that `request` is a JSON object nested at most `max_request_depth` deep and reads its
// top-level "cmd", which must be a string.
Result<RequestHead> read_request_head(std::string_view request);

// Reads a page's request {"cmd": NAME, "args": {...}} or {"cmd": NAME, "raw": [bytes]}, whose
// head has been read and whose caller has been allowed the command.
Result<Invocation> parse_invocation(RequestHead head, Caller caller, std::string_view request,
                                    const InvokeReply& reply);

// The access check of a command for `caller`: the grants that matched, or the refusal's text.
Result<acl::MatchedGrants> check_access(const AppState& app, std::string_view command,
                                                    const Caller& caller);

// Plug-in commands go, with the grants that allowed them, to the plug-in they name; every other
// command to the invoke hook. Whatever nothing handles is answered "Command NAME not found".
void dispatch_invocation(AppState& app, Invocation invocation,
                         acl::MatchedGrants grants);

} // namespace skiff::detail
