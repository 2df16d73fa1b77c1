#pragma once

#include "skiff/error.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace skiff {

// A Semantic Versioning 2.0.0 version.
struct Version {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release; // dot-separated identifiers, empty when absent
    std::string build;       // dot-separated identifiers, empty when absent

    // Strict: no leading "v", no surrounding space, no leading zeros in numbers.
    static Result<Version> parse(std::string_view text);

    std::string to_string() const;

    friend bool operator==(const Version&, const Version&) = default;
};

} // namespace skiff
