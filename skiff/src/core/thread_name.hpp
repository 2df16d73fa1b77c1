#pragma once

#include <string>

namespace skiff::detail {

// The name a panic report gives the current thread: "main" for the process's first thread.
std::string thread_name();
void set_thread_name(std::string name);

} // namespace skiff::detail
