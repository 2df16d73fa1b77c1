#pragma once

#include <functional>

namespace skiff {

// The handle of a spawned task; dropping it neither waits for nor cancels the task.
class TaskHandle {};

// Runs `task` on a worker of the shell's async run time.
TaskHandle spawn_async_task(std::function<void()> task);

} // namespace skiff
