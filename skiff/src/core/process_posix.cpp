/*
 * Starts programs so that they outlive this process and are never left for it to reap.
 * `spawn_detached` builds an argv and calls `spawn_grandchild`, which forks an intermediate child.
 * That child starts the program with `posix_spawnp` and reports the result back through a pipe.
 * The parent reads that result, then reaps the intermediate child, which has already exited.
 */
#include "process_posix.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fmt/core.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace skiff::detail {
namespace {

// "explorer" is mapped to xdg-open; every other name is passed through unchanged.
std::string_view resolve_program(std::string_view program) {
    return program == "explorer" ? "xdg-open" : program;
}

// Reaps the intermediate child, so the started program is never a zombie of ours.
Result<void> spawn_grandchild(const std::string& program, std::vector<char*>& argv) {
    int ready[2];
    // Close-on-exec keeps both pipe ends out of the started program, so the parent's read ends
    // once the intermediate child exits.
    if (pipe2(ready, O_CLOEXEC) != 0)
        return fail(fmt::format("cannot start `{}`: {}", program, std::strerror(errno)));
    pid_t child = fork();
    if (child < 0) {
        int error = errno;
        close(ready[0]);
        close(ready[1]);
        return fail(fmt::format("cannot start `{}`: {}", program, std::strerror(error)));
    }
    if (child == 0) {
        close(ready[0]);
        // A new session detaches the program from this process's session and controlling terminal.
        setsid();
        pid_t grandchild = 0;
        // Returns 0 once the program has been started, or an errno value; PATH is searched because
        // `posix_spawnp` is used.
        int error =
            posix_spawnp(&grandchild, program.c_str(), nullptr, nullptr, argv.data(), environ);
        (void)!write(ready[1], &error, sizeof error);
        // `_exit` leaves the forked copy of this process without running exit handlers or flushing
        // duplicated stdio buffers.
        _exit(0);
    }
    // The parent closes its write end so the read below sees end-of-file if the child exits
    // without writing.
    close(ready[1]);
    int error = 0;
    auto got = read(ready[0], &error, sizeof error);
    close(ready[0]);
    // Reaping the intermediate child leaves the grandchild with no parent here to wait for it.
    waitpid(child, nullptr, 0);
    // A short read means the child ended before it could report, so no cause is known.
    if (got != sizeof error)
        return fail(fmt::format("cannot start `{}`", program));
    if (error != 0)
        return fail(fmt::format("cannot start `{}`: {}", program, std::strerror(error)));
    return {};
}

} // namespace

// `strings` owns the texts for as long as `argv` points into them; `argv` is never read after this
// call returns.
Result<void> spawn_detached(std::string_view requested, std::span<const std::string> args) {
    std::string program(resolve_program(requested));
    std::vector<std::string> strings;
    strings.reserve(args.size() + 1);
    // argv[0] is the resolved name, so "explorer" starts as xdg-open.
    strings.push_back(program);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : strings)
        argv.push_back(text.data());
    // `posix_spawnp` needs a null-terminated argv.
    argv.push_back(nullptr);
    return spawn_grandchild(program, argv);
}

} // namespace skiff::detail
