#pragma once

// Running work on the GTK event loop (the default main context) from any thread.

#include <functional>

namespace skiff::gtk {

// Any thread: queues `task` to run on the event loop soon, waking it. Never runs it inline.
void post_to_loop(std::function<void()> task);

// Runs `task` at once when the calling thread is running the event loop, else queues it.
void run_on_loop(std::function<void()> task);

} // namespace skiff::gtk
