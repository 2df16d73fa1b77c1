#pragma once

// Starting the program on the headless backend for tests. Each test stands for a fresh process:
// the program's process-wide flags are put back to their start values first.

#include "configuration.hpp"
#include "lib.hpp"
#include "page_load.hpp"
#include "skiff/headless/harness.hpp"
#include "skiff/plugins/dialog.hpp"
#include "skiff/plugins/positioner.hpp"
#include "skiff/url.hpp"
#include "tray.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantorra::test {

inline void reset_process_flags() {
    client_page_initialised = false;
    webview_muted = false;
}

// The whole program, started as main starts it.
inline skiff::headless::Harness start_program() {
    reset_process_flags();
    run();
    return skiff::headless::last_started();
}

// The program's context with window "main" replaced by `window`, and only the plug-ins (no hooks),
// for tests that call one function of the program by hand.
inline skiff::headless::Harness start_without_hooks(std::optional<skiff::WindowDefinition> window) {
    reset_process_flags();
    auto context = build_startup_context();
    context.configuration.app.windows.clear();
    if (window)
        context.configuration.app.windows.push_back(std::move(*window));
    auto builder = skiff::builder_new()
                       .add_plugin(skiff::dialog::init())
                       .add_plugin(skiff::positioner::init());
    return skiff::headless::start(std::move(builder), std::move(context));
}

inline skiff::WindowDefinition window_labelled(std::string label) {
    auto window = app_configuration().app.windows.front();
    window.label = std::move(label);
    return window;
}

inline skiff::Url url(std::string_view text) {
    return skiff::expect_ok(skiff::Url::parse(text));
}

inline skiff::global_shortcut::Shortcut shortcut(std::string_view text) {
    return skiff::expect_ok(skiff::global_shortcut::Shortcut::parse(text));
}

inline skiff::WebviewWindow main_window(const skiff::headless::Harness& harness) {
    return *harness.app().find_webview_window("main");
}

} // namespace vantorra::test
