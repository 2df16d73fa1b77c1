/*
 * Starts an external program by passing the request straight to the app's platform.
 */
#include "skiff/process.hpp"

#include "app_state.hpp"

namespace skiff {

Result<void> launch_process(const AppHandle& app, std::string_view program,
                            std::span<const std::string> args) {
    return app.state()->platform->launch_process(program, args);
}

} // namespace skiff
