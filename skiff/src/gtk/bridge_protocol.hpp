#pragma once

// What the UI process and the web-process extension of the command bridge agree on. Both sides
// are built from this one header, so they cannot drift apart.

#include <cstdint>

namespace skiff::gtk::bridge {

// The extension defines this read-only function in the main world of every frame.
inline constexpr const char* native_function = "__skiff_ipc";

// Web process -> UI process: (request text, the frame's URL, whether it is the main frame, the
// frame's id, the generation of its document).
inline constexpr const char* call_message = "skiff.invoke";
inline constexpr const char* call_format = "(ssbtu)";

// UI process -> web process: run (script) in the document (frame id, generation), if it is still
// the frame's current one.
inline constexpr const char* run_message = "skiff.run";
inline constexpr const char* run_format = "(tus)";

// UI process -> web process, as the reply to a call: (ok, JSON text when ok, else error text).
inline constexpr const char* reply_message = "skiff.reply";
inline constexpr const char* reply_format = "(bs)";

// Larger requests are refused before they leave the web process (and again on arrival).
inline constexpr std::uint64_t max_request_bytes = 16u * 1024u * 1024u;
// Calls of one frame still waiting for their reply; more are refused at once.
inline constexpr std::uint32_t max_calls_in_flight = 1024;

// The extension's initialization data: (function name, max in-flight calls, max request bytes).
inline constexpr const char* init_data_format = "(sut)";

// The file the build puts into the extension directory.
inline constexpr const char* extension_file = "libskiff-bridge.so";

} // namespace skiff::gtk::bridge
