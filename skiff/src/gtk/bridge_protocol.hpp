#pragma once

// What the UI process and the web-process extension of the command bridge agree on. Both sides
// are built from this one header, so they cannot drift apart.

#include <cstdint>

namespace skiff::gtk::bridge {

// The extension defines this read-only function in the main world of every frame.
inline constexpr const char* native_function = "__skiff_ipc";

// Web process -> UI process: (request text, the calling document's URL as the engine committed
// it, whether its frame is the main frame, the frame's id, the generation of the document).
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
// What the calls of one web view (all its frames together) still waiting for their reply may
// hold; a call that would pass it is refused, every other call waits its turn. Each call is
// charged its request's size plus `call_overhead_bytes` for the bookkeeping both processes keep.
inline constexpr std::uint64_t max_waiting_bytes = 64u * 1024u * 1024u;
inline constexpr std::uint64_t call_overhead_bytes = 1024;

// The extension's initialization data: (function name, max request bytes, max waiting bytes).
inline constexpr const char* init_data_format = "(stt)";

// The file the build puts into the extension directory.
inline constexpr const char* extension_file = "libskiff-bridge.so";

} // namespace skiff::gtk::bridge
