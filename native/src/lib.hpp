#pragma once

#include "skiff/app.hpp"

namespace vantorra {

// The builder with the program's plug-ins and hooks, registered in their fixed order.
skiff::Builder register_plugins_and_hooks();

// The compiled-in context: configuration, metadata, icon, access authority, front end and the
// plug-ins' page scripts.
skiff::StartupContext build_startup_context();

// Hands the application to the shell's event loop. Comes back only where the backend runs the
// loop in process; an application that cannot start is a panic.
void run();

} // namespace vantorra
