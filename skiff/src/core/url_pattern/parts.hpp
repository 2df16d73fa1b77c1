#pragma once

// Part lists: what a pattern string parses into, and what the regular expression and the
// normalised pattern string are generated from.

#include "skiff/error.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace skiff::detail {

enum class PartType { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class PartModifier { none, optional, zero_or_more, one_or_more };

struct Part {
    PartType type;
    std::string value; // fixed text, or the regular expression of a regexp part
    PartModifier modifier = PartModifier::none;
    std::string name;
    std::string prefix;
    std::string suffix;
};

struct PatternOptions {
    std::string_view delimiter_code_point; // "" or one ASCII code point
    std::string_view prefix_code_point;    // "" or one ASCII code point
    bool ignore_case = false;
};

inline constexpr PatternOptions default_options{"", "", false};
inline constexpr PatternOptions hostname_options{".", "", false};
inline constexpr PatternOptions pathname_options{"/", "/", false};

// Validates and encodes a piece of fixed text of one component.
using EncodingCallback = Result<std::string> (*)(std::string_view);

Result<std::vector<Part>> parse_pattern_string(std::string_view input,
                                               const PatternOptions& options,
                                               EncodingCallback encoding_callback);

std::string segment_wildcard_regexp(const PatternOptions& options);
inline constexpr std::string_view full_wildcard_regexp = ".*";

struct RegexAndNames {
    std::string regexp; // ECMAScript syntax
    std::vector<std::string> names;
};
RegexAndNames generate_regexp_and_names(const std::vector<Part>& parts,
                                        const PatternOptions& options);
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

std::string escape_regexp_string(std::string_view input);
std::string escape_pattern_string(std::string_view input);

} // namespace skiff::detail
