#include "thread_name.hpp"

#include <thread>

namespace skiff::detail {
namespace {

// Static initialisation runs on the process's first thread.
const std::thread::id first_thread = std::this_thread::get_id();
thread_local std::string current_name;

} // namespace

std::string thread_name() {
    if (!current_name.empty())
        return current_name;
    return std::this_thread::get_id() == first_thread ? "main" : "<unnamed>";
}

void set_thread_name(std::string name) {
    current_name = std::move(name);
}

} // namespace skiff::detail
