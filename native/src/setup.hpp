#pragma once

#include "skiff/app.hpp"

namespace vantorra {

// The setup hook: centres window "main" on its monitor, shows it and builds the tray. A tray
// menu that cannot be created is returned to the shell, which ends start-up with it.
skiff::Result<void> setup_app(const skiff::AppHandle& app);

} // namespace vantorra
