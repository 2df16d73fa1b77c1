#pragma once

// What the build-time generators share: writing their output and reporting failure.

#include "skiff/error.hpp"

#include <cstdio>
#include <fstream>
#include <string>

namespace vantorra::tools {

inline skiff::Result<> write_file(const std::string& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        return skiff::fail("cannot write " + file);
    return {};
}

// Runs a generator; a failure is one line on standard error and exit code 1.
template <class Run>
int generator_main(const char* name, Run run, int argc, char** argv) {
    if (auto done = run(argc, argv); !done) {
        std::fprintf(stderr, "%s: %s\n", name, done.error().text().c_str());
        return 1;
    }
    return 0;
}

} // namespace vantorra::tools
