#pragma once

// Functions of a page that the shell calls back later: event listeners, shortcut handlers, tray
// and menu handlers. The page registers the function with `core.transformCallback` and sends its
// number; the shell answers by running `__callback(number, payload)` in the page.

#include "skiff/app.hpp"
#include "skiff/invoke.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skiff::detail::commands {

struct PageCallback {
    std::string window_label;
    std::uint64_t id = 0;
    // The page's document token (`__SKIFF__.__document`): callback numbers restart with every
    // document and differ between frames, so a call carries the token of the document that owns
    // the number and runs only there. Absent when the page sent none.
    std::optional<std::string> document;
    // The frame document that registered it: the call runs there and nowhere else.
    FrameRef frame;
};

// Reads the callback number under `key` and the optional `document` token of the call.
Result<PageCallback> read_page_callback(const Invocation& invocation,
                                        std::string_view key = "handler");

// The script that calls the callback with `payload` in its own document and nowhere else.
std::string callback_script(const PageCallback& callback, const Json& payload);

// Runs the callback in its window's page. A window that has gone or a page that cannot run it is
// nobody's error: the event is dropped.
void call_back(const AppHandle& app, const PageCallback& callback, const Json& payload);

// A JSON text that is safe inside a script: ASCII only, so no line separator ends a literal.
std::string script_literal(const Json& value);

} // namespace skiff::detail::commands
