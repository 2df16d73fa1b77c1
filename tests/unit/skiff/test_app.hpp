/*
 * test_context builds a configuration with one window labelled main, titled Test, 600x430, and
 * package metadata Testapp 0.1.0, and start passes a builder and that context to headless::start.
 */
#pragma once

// A small application on the headless backend for skiff's own tests.

#include "skiff/app.hpp"
#include "skiff/headless/harness.hpp"
#include "skiff/plugins/dialog.hpp"

namespace skiff::testing {

// visible is false only where a test needs the main window created hidden.
inline StartupContext test_context(bool visible = true) {
    StartupContext context;
    context.configuration.identifier = "test.skiff.example";
    WindowDefinition window;
    window.label = "main";
    window.title = "Test";
    window.visible = visible;
    window.width = 600;
    window.height = 430;
    context.configuration.app.windows.push_back(window);
    context.package_metadata.name = "Testapp";
    context.package_metadata.version = *Version::parse("0.1.0");
    return context;
}

inline headless::Harness start(Builder builder, StartupContext context = test_context()) {
    return headless::start(std::move(builder), std::move(context));
}

} // namespace skiff::testing
