/*
 * Formats errors for debugging, and on panic writes a report naming the thread and source location
 * to stderr, then aborts the process.
 */
#include "skiff/error.hpp"

#include "thread_name.hpp"

#include <cstdio>
#include <cstdlib>
#include <fmt/core.h>

namespace skiff {

std::string Error::debug() const {
    return fmt::format("Error {{ text: \"{}\", at: {}:{}:{} }}", text_, where_.file_name(),
                       where_.line(), where_.column());
}

void panic(std::string_view message, std::source_location where) {
    auto report = fmt::format("thread '{}' panicked at {}:{}:{}:\n{}\n", detail::thread_name(),
                              where.file_name(), where.line(), where.column(), message);
    std::fputs(report.c_str(), stderr);
    // Flushing before abort keeps the report from being lost in a buffer.
    std::fflush(stderr);
    std::abort();
}

} // namespace skiff
