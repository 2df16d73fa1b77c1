/*
 * Tests detail::spawn_detached on POSIX. The fixture puts a temporary directory holding a shell
 * script named xdg-open at the front of PATH. The script writes its argument count and each
 * argument, each followed by |, to a file, so a test can see exactly what the child received.
 * read_when_written polls for that file because the child runs detached.
 */
#include "core/process_posix.hpp"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace skiff {
namespace {

namespace fs = std::filesystem;

// Polls up to 500 times at 10 ms, about five seconds, then returns the first line, which is empty
// if the file never appeared.
std::string read_when_written(const fs::path& file) {
    for (int i = 0; i < 500 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A stand-in xdg-open on PATH that writes its arguments to a file.
class StandInHandler : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from sharing a directory.
        dir_ = fs::temp_directory_path() / ("skiff-process-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        auto script = dir_ / "xdg-open";
        // The script writes out.tmp and then renames it to out, so out appears only once complete
        // and the poll never reads a half-written file.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \""
                              << (dir_ / "out.tmp").string() << "\"\nmv \""
                              << (dir_ / "out.tmp").string() << "\" \"" << (dir_ / "out").string()
                              << "\"\n";
        // owner_all includes execute permission, which PATH lookup needs to run the script.
        fs::permissions(script, fs::perms::owner_all);
        // Saved so that TearDown can put it back for later tests.
        old_path_ = std::getenv("PATH");
        ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        fs::remove_all(dir_);
    }
    fs::path dir_;
    std::string old_path_;
};

TEST_F(StandInHandler, ExplorerMeansTheDesktopsAddressHandler) {
    // Quotes, a space and & come back unchanged, with a count of 1, so the address reached the
    // child as one argument.
    const std::string args[] = {"https://www.morvik.example/vtra/?a=1&b=\"two words\""};
    // The output shows that the program name explorer runs the xdg-open found on PATH.
    ASSERT_TRUE(detail::spawn_detached("explorer", args));
    EXPECT_EQ(read_when_written(dir_ / "out"),
              "1|https://www.morvik.example/vtra/?a=1&b=\"two words\"|");
}

TEST(Process, AProgramThatCannotStartIsAnError) {
    const std::string args[] = {"x"};
    auto started = detail::spawn_detached("no-such-program-anywhere", args);
    ASSERT_FALSE(started);
    // The error text names the program that failed to start.
    EXPECT_NE(started.error().text().find("no-such-program-anywhere"), std::string::npos);
}

} // namespace
} // namespace skiff
