#include "setup.hpp"

#include "configuration.hpp"
#include "skiff/plugins/positioner.hpp"
#include "tray.hpp"

namespace vantorra {

skiff::Result<void> setup_app(const skiff::AppHandle& app) {
    auto window = require_main_window(app);
    // Centre before showing, so the window never appears where the shell created it.
    static_cast<void>(skiff::positioner::place_window(window, skiff::positioner::Position::Center));
    static_cast<void>(window.show());
    return build_tray(app);
}

} // namespace vantorra
