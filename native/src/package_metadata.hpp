#pragma once

#include "skiff/package.hpp"
#include "skiff/semver.hpp"

#include <source_location>
#include <string_view>

namespace vantorra {

// Name, version, authors, description and short name of the program.
skiff::PackageMetadata package_metadata();

// The compiled-in version text is taken as valid: one that does not parse is a panic.
skiff::Version
parse_compiled_in_version(std::string_view text,
                          std::source_location where = std::source_location::current());

} // namespace vantorra
