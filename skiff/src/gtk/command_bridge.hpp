#pragma once

// The UI-process half of the command bridge: turns a call message from the web-process extension
// into EventSink::page_command and sends the one answer back.

#include "core/platform.hpp"

#include <string>
#include <webkit2/webkit2.h>

namespace skiff::gtk {

// False when `message` is not a bridge call (WebKit then answers it as unhandled).
bool deliver_page_command(detail::EventSink& sink, const std::string& window_label,
                          WebKitUserMessage* message);

// The data the extension reads when a web process starts.
GVariant* bridge_initialization_data();

} // namespace skiff::gtk
