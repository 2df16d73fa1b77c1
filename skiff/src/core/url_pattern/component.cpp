/*
 * Compiles one pattern component into parts, a checked regular expression, its pattern string and
 * its group names. For single-part patterns it also picks a shortcut, which exec and test try
 * before falling back to the expression. The wildcard shortcuts hold only for input without line
 * terminators, as decided by has_line_terminator, so input that has one always goes to the
 * expression.
 */
#include "url_pattern/component.hpp"

#include <cstring>

namespace skiff::detail {

// "*" compiles to ".*", and ECMAScript's "." does not match a line terminator. memchr scans in
// wide steps, which matters as every URL of an access check passes through here.
bool has_line_terminator(std::string_view s) noexcept {
    if (s.empty())
        return false;
    if (std::memchr(s.data(), '\n', s.size()) || std::memchr(s.data(), '\r', s.size()))
        return true;
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    const char* end = s.data() + s.size();
    for (const char* at = s.data();;) {
        // Each E2 lead byte is checked against the two bytes after it, and the search resumes just
        // past that lead byte, so in E2 E2 80 A8 the second E2 is still found.
        const void* lead = std::memchr(at, '\xE2', static_cast<std::size_t>(end - at));
        if (!lead)
            return false;
        at = static_cast<const char*>(lead) + 1;
        // Two bytes must follow the lead, so a trailing E2 or E2 80 at the end of the input is no
        // terminator.
        if (end - at >= 2 && at[0] == '\x80' && (at[1] == '\xA8' || at[1] == '\xA9'))
            return true;
    }
}

Result<Component> Component::compile(std::string_view input, EncodingCallback encoding_callback,
                                     const PatternOptions& options) {
    auto parts = parse_pattern_string(input, options, encoding_callback);
    if (!parts)
        return std::unexpected(std::move(parts.error()));
    RegexAndNames generated = generate_regexp_and_names(*parts, options);
    // The expression is compiled even where a shortcut serves, so that it is checked.
    auto regex = Regex::compile(generated.regexp, options.ignore_case);
    if (!regex)
        return std::unexpected(std::move(regex.error()));
    Component component;
    component.pattern_string_ = generate_pattern_string(*parts, options);
    component.group_names_ = std::move(generated.names);
    component.regex_ = std::move(*regex);
    // Any regexp part marks the component, whatever its modifier.
    for (const Part& part : *parts) {
        if (part.type == PartType::regexp)
            component.has_regexp_groups_ = true;
    }
    // The conditions below exclude each other, as each needs a different part type or prefix, so
    // at most one shortcut is set.
    if (parts->size() == 1) {
        const Part& part = parts->front();
        if (part.type == PartType::full_wildcard && part.prefix.empty() && part.suffix.empty() &&
            part.modifier == PartModifier::none)
            component.shortcut_ = Shortcut::anything;
        // "(?:PREFIX(.*))": the prefix compared byte for byte, so only where case counts.
        if (part.type == PartType::full_wildcard && !part.prefix.empty() && part.suffix.empty() &&
            part.modifier == PartModifier::none && !options.ignore_case) {
            component.shortcut_ = Shortcut::prefix_then_anything;
            component.exact_text_ = part.prefix;
        }
        if (part.type == PartType::fixed_text && part.modifier == PartModifier::none &&
            !options.ignore_case) {
            component.shortcut_ = Shortcut::exact;
            component.exact_text_ = part.value;
        }
    } else if (parts->empty()) {
        // With no parts, exact_text_ stays empty, so only the empty string matches.
        component.shortcut_ = Shortcut::exact;
    }
    return component;
}

Result<bool> Component::exec(std::string_view input, UrlPatternComponentResult& result) const {
    result.input = input;
    result.groups.clear();
    // An exact match has no groups to fill.
    if (shortcut_ == Shortcut::exact)
        return input == exact_text_;
    // A full wildcard has one group, named first, and it takes the whole input.
    if (shortcut_ == Shortcut::anything && !has_line_terminator(input)) {
        result.groups.emplace(group_names_.front(), std::string(input));
        return true;
    }
    if (shortcut_ == Shortcut::prefix_then_anything) {
        if (!input.starts_with(exact_text_))
            return false;
        const std::string_view rest = input.substr(exact_text_.size());
        // A line terminator after a matching prefix is left to the expression.
        if (!has_line_terminator(rest)) {
            result.groups.emplace(group_names_.front(), std::string(rest));
            return true;
        }
    }
    auto matched = regex_.exec(input);
    if (!matched)
        return std::unexpected(std::move(matched.error()));
    auto& captures = *matched;
    // No match gives false, with the groups left empty.
    if (!captures)
        return false;
    // Groups are named by position; groups of a regexp of the pattern itself have no name.
    std::size_t count = std::min(captures->size(), group_names_.size());
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<std::string> value;
        // A group that took no part in the match is stored without a value.
        if ((*captures)[i])
            value = std::string(*(*captures)[i]);
        // With insert_or_assign, a repeated name keeps the later group's value.
        result.groups.insert_or_assign(group_names_[i], std::move(value));
    }
    return true;
}

Result<bool> matches_special_scheme(const Component& protocol) {
    // Returns at the first scheme that matches or at the first error, and gives false only when
    // all six fail.
    for (std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
        auto matches = protocol.test(scheme);
        if (!matches || *matches)
            return matches;
    }
    return false;
}

} // namespace skiff::detail
