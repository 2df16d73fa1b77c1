// Turning a part list back into text: the regular expression that matches it and the normalised
// pattern string.

#include "url/encoding.hpp"
#include "url_pattern/identifier.hpp"
#include "url_pattern/parts.hpp"

namespace skiff::detail {
namespace {

std::string_view modifier_text(PartModifier modifier) noexcept {
    switch (modifier) {
    case PartModifier::zero_or_more:
        return "*";
    case PartModifier::optional:
        return "?";
    case PartModifier::one_or_more:
        return "+";
    case PartModifier::none:
        break;
    }
    return "";
}

// Decodes the first UTF-8 code point and tests it as an identifier continuation, so digits count;
// text like this written right after ":name" would be read as part of the name.
bool starts_with_name_code_point(std::string_view s) noexcept {
    return !s.empty() && is_valid_name_code_point(decode_utf8_at(s, 0).value, false);
}

// Generated names start with an ASCII digit, and that is how they are told apart from written
// names.
bool is_numeric_name(std::string_view name) noexcept {
    return !name.empty() && is_ascii_digit(name[0]);
}

} // namespace

// Works byte by byte; bytes of multi-byte UTF-8 sequences are never in the set. Example: "a.b/c"
// becomes "a\.b\/c".
std::string escape_regexp_string(std::string_view input) {
    std::string result;
    for (char c : input) {
        if (std::string_view(".+*?^${}()[]|/\\").find(c) != std::string_view::npos)
            result += '\\';
        result += c;
    }
    return result;
}

// Example: "a:b*" becomes "a\:b\*"; "/" and "." pass through unchanged.
std::string escape_pattern_string(std::string_view input) {
    std::string result;
    for (char c : input) {
        if (std::string_view("+*?:{}()\\").find(c) != std::string_view::npos)
            result += '\\';
        result += c;
    }
    return result;
}

// The result is anchored with ^ and $. Each non-fixed part records its name and opens exactly one
// capturing group of its own, both in part order.
RegexAndNames generate_regexp_and_names(const std::vector<Part>& parts,
                                        const PatternOptions& options) {
    RegexAndNames out;
    std::string& result = out.regexp;
    result = "^";
    for (const Part& part : parts) {
        std::string_view modifier = modifier_text(part.modifier);
        if (part.type == PartType::fixed_text) {
            if (part.modifier == PartModifier::none) {
                result += escape_regexp_string(part.value);
            } else {
                result += "(?:" + escape_regexp_string(part.value) + ")";
                result += modifier;
            }
            continue;
        }
        out.names.push_back(part.name);
        std::string regexp_value = part.value;
        if (part.type == PartType::segment_wildcard)
            regexp_value = segment_wildcard_regexp(options);
        else if (part.type == PartType::full_wildcard)
            regexp_value = full_wildcard_regexp;
        bool repeats = part.modifier == PartModifier::zero_or_more ||
                       part.modifier == PartModifier::one_or_more;
        if (part.prefix.empty() && part.suffix.empty()) {
            if (!repeats) {
                result += "(" + regexp_value + ")";
                result += modifier;
            } else {
                // The repetition goes inside the group so that it captures every repetition, not
                // only the last: "((?:x)+)".
                result += "((?:" + regexp_value + ")";
                result += modifier;
                result += ")";
            }
            continue;
        }
        std::string prefix = escape_regexp_string(part.prefix);
        std::string suffix = escape_regexp_string(part.suffix);
        if (!repeats) {
            // Example: prefix "/" and ":id?" give "(?:\/([^\/]+?))?", so the slash is optional
            // along with the value.
            result += "(?:" + prefix + "(" + regexp_value + ")" + suffix + ")";
            result += modifier;
            continue;
        }
        // The prefix before the first repetition and the suffix after the last are left out of
        // the group; between repetitions both stand.
        result += "(?:" + prefix + "((?:" + regexp_value + ")(?:" + suffix + prefix +
                  "(?:" + regexp_value + "))*)" + suffix + ")";
        // Example: "/:id+" with pathname options gives "(?:\/((?:[^\/]+?)(?:\/(?:[^\/]+?))*))",
        // and for "/a/b" the group captures "a/b".
        if (part.modifier == PartModifier::zero_or_more)
            result += "?";
    }
    result += "$";
    return out;
}

// Writes each part with the fewest braces and escapes that still parse back into the same part,
// looking at the parts before and after it.
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
    std::string result;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        const Part& part = parts[index];
        const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
        const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
        std::string_view modifier = modifier_text(part.modifier);
        if (part.type == PartType::fixed_text) {
            if (part.modifier == PartModifier::none) {
                result += escape_pattern_string(part.value);
            } else {
                result.append("{").append(escape_pattern_string(part.value)).append("}");
                result += modifier;
            }
            continue;
        }
        bool custom_name = !is_numeric_name(part.name);
        // Outside braces the parser takes only the prefix code point as a prefix and no suffix at
        // all, so anything else needs braces.
        bool needs_grouping = !part.suffix.empty() ||
                              (!part.prefix.empty() && part.prefix != options.prefix_code_point);
        // Without braces ":id" followed by "x" would read as ":idx", and ":id" followed by an
        // unnamed "(…)" would take that regexp as its own.
        if (!needs_grouping && custom_name && part.type == PartType::segment_wildcard &&
            part.modifier == PartModifier::none && next && next->prefix.empty() &&
            next->suffix.empty()) {
            if (next->type == PartType::fixed_text)
                needs_grouping = starts_with_name_code_point(next->value);
            else
                needs_grouping = is_numeric_name(next->name);
        }
        // Example: fixed "a/" followed by ":id" with no prefix; "a/:id" would read "/" back as the
        // prefix, so it is written "a/{:id}".
        if (!needs_grouping && part.prefix.empty() && previous &&
            previous->type == PartType::fixed_text && !previous->value.empty() &&
            !options.prefix_code_point.empty() &&
            previous->value.back() == options.prefix_code_point.front())
            needs_grouping = true;
        if (needs_grouping)
            result += "{";
        result += escape_pattern_string(part.prefix);
        if (custom_name)
            result += ":" + part.name;
        if (part.type == PartType::regexp) {
            result += "(" + part.value + ")";
        } else if (part.type == PartType::segment_wildcard && !custom_name) {
            result += "(" + segment_wildcard_regexp(options) + ")";
        } else if (part.type == PartType::full_wildcard) {
            // A bare "*" directly after an unbraced group with no modifier would become that
            // group's modifier, so "(.*)" is written there instead.
            if (!custom_name && (!previous || previous->type == PartType::fixed_text ||
                                 previous->modifier != PartModifier::none || needs_grouping ||
                                 !part.prefix.empty()))
                result += "*";
            else
                result += "(" + std::string(full_wildcard_regexp) + ")";
        }
        // Inside braces, a suffix that begins with a name character would run into the name, so a
        // backslash is written before it, as in "{:id\a}".
        if (part.type == PartType::segment_wildcard && custom_name && !part.suffix.empty() &&
            starts_with_name_code_point(part.suffix))
            result += '\\';
        result += escape_pattern_string(part.suffix);
        if (needs_grouping)
            result += "}";
        result += modifier;
    }
    return result;
}

} // namespace skiff::detail
