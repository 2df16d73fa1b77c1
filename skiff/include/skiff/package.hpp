/*
 * A package's name and version, plus authors, description and short name as non-owning views.
 */
#pragma once

#include "skiff/semver.hpp"

#include <string>
#include <string_view>

namespace skiff {

struct PackageMetadata {
    std::string name;
    Version version;
    std::string_view authors;
    std::string_view description;
    std::string_view short_name;
};

} // namespace skiff
