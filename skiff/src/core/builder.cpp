/*
 * Collects an app's plug-ins and hooks through chained calls on a temporary. Each method takes the
 * builder as an rvalue, stores one hook or plug-in, and moves the whole builder out as its result,
 * so a chain never copies it.
 */
#include "skiff/app.hpp"

namespace skiff {

// By default setup succeeds without doing anything, and the invoke hook returns false for every
// invocation.
Builder::Builder()
    : setup_([](const AppHandle&) -> Result<void> { return {}; }),
      invoke_([](Invocation) { return false; }) {}

Builder builder_new() {
    return Builder();
}

Builder Builder::add_plugin(std::unique_ptr<Plugin> plugin) && {
    plugins_.push_back(std::move(plugin));
    return std::move(*this);
}

Builder Builder::setup(SetupHook hook) && {
    setup_ = std::move(hook);
    return std::move(*this);
}

Builder Builder::on_window_event(WindowEventHook hook) && {
    // Window-event hooks accumulate, while the setup, page-load and invoke hooks each replace the
    // one set before.
    window_event_hooks_.push_back(std::move(hook));
    return std::move(*this);
}

Builder Builder::on_page_load(PageLoadHook hook) && {
    page_load_ = std::make_shared<PageLoadHook>(std::move(hook));
    return std::move(*this);
}

Builder Builder::invoke_handler(InvokeHook hook) && {
    invoke_ = std::move(hook);
    return std::move(*this);
}

} // namespace skiff
