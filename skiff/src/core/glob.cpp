/*
 * Checks shell-style glob patterns when they are compiled and matches text against them with POSIX
 * fnmatch. compile scans the pattern once, rejecting NUL bytes, a trailing backslash, unterminated
 * brackets and unknown [:class:] names, and marks a pattern with no wildcard or escape as literal.
 * matches compares a literal pattern directly and hands the rest to fnmatch, copying short text
 * into a stack buffer so it has a terminating NUL.
 */
#include "skiff/glob.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <fnmatch.h>

namespace skiff {
namespace {

// The POSIX class names accepted inside [: :]; any other name makes compile fail.
constexpr std::array<std::string_view, 12> character_classes{"alnum", "alpha", "blank", "cntrl",
                                                             "digit", "graph", "lower", "print",
                                                             "punct", "space", "upper", "xdigit"};

// Where the bracket expression opening at `open` ends (the index of its "]"), or npos.
std::size_t bracket_end(std::string_view pattern, std::size_t open, bool& bad_class) {
    // The negation mark is skipped before the leading-"]" check. For "[!]a]", the scan starts past
    // "!", takes "]" as a member and returns 4.
    std::size_t i = open + 1;
    if (i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^'))
        ++i;
    // A "]" first in the set is a member, not the end.
    if (i < pattern.size() && pattern[i] == ']')
        ++i;
    while (i < pattern.size()) {
        if (pattern[i] == ']')
            return i;
        // [:name:], [.name.] and [=name=] are skipped whole, so a "]" inside them does not end the
        // set; only ':' names are checked against the list.
        if (pattern[i] == '[' && i + 1 < pattern.size() &&
            (pattern[i + 1] == ':' || pattern[i + 1] == '.' || pattern[i + 1] == '=')) {
            char kind = pattern[i + 1];
            std::size_t close = pattern.find(std::string{kind, ']'}, i + 2);
            if (close == std::string_view::npos)
                return std::string_view::npos;
            std::string_view name = pattern.substr(i + 2, close - i - 2);
            if (kind == ':' && std::find(character_classes.begin(), character_classes.end(),
                                         name) == character_classes.end())
                bad_class = true;
            i = close + 2;
            continue;
        }
        // A backslash skips the next character, so "\]" is a member and not the end.
        if (pattern[i] == '\\')
            ++i;
        ++i;
    }
    return std::string_view::npos;
}

} // namespace

Result<GlobPattern> GlobPattern::compile(std::string_view pattern) {
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c == '\0')
            return fail("invalid glob pattern \"" + std::string(pattern) + "\": NUL byte");
        if (c == '\\') {
            if (++i == pattern.size())
                return fail("invalid glob pattern \"" + std::string(pattern) +
                            "\": trailing \"\\\"");
        } else if (c == '[') {
            bool bad_class = false;
            std::size_t end = bracket_end(pattern, i, bad_class);
            if (end == std::string_view::npos)
                return fail("invalid glob pattern \"" + std::string(pattern) +
                            "\": unterminated \"[\"");
            if (bad_class)
                return fail("invalid glob pattern \"" + std::string(pattern) +
                            "\": unknown character class");
            // Jumps to the closing "]" so the set's contents are not scanned again as pattern
            // syntax.
            i = end;
        }
    }
    bool literal = pattern.find_first_of("*?[\\") == std::string_view::npos;
    return GlobPattern(std::string(pattern), literal);
}

bool GlobPattern::matches(std::string_view text) const {
    // fnmatch takes C strings: a label with a NUL byte cannot match.
    if (text.find('\0') != std::string_view::npos)
        return false;
    if (literal_)
        return text == text_;
    // No FNM_PATHNAME or FNM_PERIOD: "*" crosses "/" and matches a leading ".".
    constexpr int flags = 0;
    std::array<char, 256> buffer;
    // Text under 256 bytes fits with its terminator (255 bytes puts NUL at index 255); longer text
    // goes through a temporary string.
    if (text.size() < buffer.size()) {
        std::memcpy(buffer.data(), text.data(), text.size());
        buffer[text.size()] = '\0';
        return fnmatch(text_.c_str(), buffer.data(), flags) == 0;
    }
    return fnmatch(text_.c_str(), std::string(text).c_str(), flags) == 0;
}

} // namespace skiff
