/*
 * Builds the program's package metadata from compiled-in constants. Only the version needs
 * parsing, and a version that does not parse panics at the caller's location.
 */
#include "package_metadata.hpp"

#include "build_settings.hpp"
#include "configuration.hpp"
#include "skiff/error.hpp"

#include <string>

namespace vantorra {

skiff::Version parse_compiled_in_version(std::string_view text, std::source_location where) {
    auto version = skiff::Version::parse(text);
    if (!version)
        skiff::panic("compiled-in version \"" + std::string(text) +
                         "\" does not parse: " + version.error().text(),
                     where);
    return std::move(*version);
}

skiff::PackageMetadata package_metadata() {
    return skiff::PackageMetadata{
        .name = std::string(product_name),
        .version = parse_compiled_in_version(version_text),
        .authors = settings::maker_domain,
        .description = product_name,
        .short_name = short_name,
    };
}

} // namespace vantorra
