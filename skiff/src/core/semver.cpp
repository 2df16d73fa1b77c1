/*
 * Parses and prints semantic versions of the form major.minor.patch, optionally followed by
 * -pre-release and +build. `parse_parts` splits off the build metadata, then the pre-release, and
 * checks each with `check_identifiers`. It then reads the three numbers with `parse_number`.
 * `Version::parse` puts the quoted input in front of any error, and `to_string` puts the parts
 * back together.
 */
#include "skiff/semver.hpp"

#include <algorithm>
#include <charconv>
#include <string>

namespace skiff {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_identifier_char(char c) {
    return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// True for the empty view, so callers test for emptiness first where that matters.
bool all_digits(std::string_view s) {
    return std::ranges::all_of(s, is_digit);
}

// what + between + "\"" + value + "\"" + after
std::string quoted(std::string_view what, std::string_view between, std::string_view value,
                   std::string_view after) {
    std::string text(what);
    text.append(between).append("\"").append(value).append("\"").append(after);
    return text;
}

// A character that is not allowed, in a form safe to print: non-ASCII bytes of a UTF-8 text are
// named by value rather than cut out of their sequence.
std::string describe(char c) {
    // Printable ASCII is quoted as itself; any other byte is written as two upper-case hex digits,
    // so 0xC3 prints as "the byte 0xC3".
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f)
        return std::string("the character '") + c + "'";
    constexpr char hex[] = "0123456789ABCDEF";
    return std::string("the byte 0x") + hex[byte >> 4] + hex[byte & 0xF];
}

// Reads one of major, minor and patch. Empty, signed, leading-zero and oversized texts are all
// refused; `what` names the part in the error.
Result<std::uint64_t> parse_number(std::string_view part, std::string_view what) {
    // Each check below names the failing text, for example `minor version "01" has a leading
    // zero`.
    if (part.empty())
        return fail(std::string(what) + " version is empty");
    if (!all_digits(part))
        return fail(quoted(what, " version ", part, " is not a number"));
    // A single "0" is allowed; "00" and "07" are refused.
    if (part.size() > 1 && part.front() == '0')
        return fail(quoted(what, " version ", part, " has a leading zero"));
    std::uint64_t value = 0;
    // Only digits reach this point, so the only failure left in practice is a value above 2^64-1,
    // such as "18446744073709551616".
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec == std::errc::result_out_of_range)
        return fail(quoted(what, " version ", part, " does not fit in 64 bits"));
    if (ec != std::errc{} || end != part.data() + part.size())
        return fail(quoted(what, " version ", part, " is not a number"));
    return value;
}

// Checks the dot-separated identifiers of a pre-release (numeric ones without leading zeros) or
// of build metadata (any).
Result<> check_identifiers(std::string_view list, std::string_view what, bool numeric_strict) {
    // Identifiers are split at each dot; "a..b", ".a" and "a." each contain an empty identifier
    // and are refused.
    if (list.empty())
        return fail(std::string(what) + " is empty");
    std::size_t start = 0;
    while (true) {
        std::size_t dot = list.find('.', start);
        // A length of npos takes the view to its end, which covers the last identifier.
        std::string_view id = list.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (id.empty())
            return fail(quoted(what, " ", list, " has an empty identifier"));
        if (auto bad = std::ranges::find_if_not(id, is_identifier_char); bad != id.end())
            return fail(quoted(what, " identifier ", id, " has " + describe(*bad)));
        // Only all-digit identifiers are checked for a leading zero, so in a pre-release "0a"
        // passes and "01" is refused; build metadata allows "001".
        if (numeric_strict && id.size() > 1 && id.front() == '0' && all_digits(id))
            return fail(quoted(what, " identifier ", id, " has a leading zero"));
        if (dot == std::string_view::npos)
            return {};
        start = dot + 1;
    }
}

// For "1.0.0-rc.1+x-y", the build is "x-y", the pre-release is "rc.1", and "1.0.0" is left for the
// numbers.
Result<Version> parse_parts(std::string_view text) {
    if (text.empty())
        return fail("the text is empty");

    Version version;
    std::string_view rest = text;

    // Build metadata runs from the first '+'; the pre-release from the first '-' before it
    // (identifiers may themselves contain '-').
    if (std::size_t plus = rest.find('+'); plus != std::string_view::npos) {
        std::string_view build = rest.substr(plus + 1);
        if (auto ok = check_identifiers(build, "build metadata", false); !ok)
            return std::unexpected(ok.error());
        version.build = build;
        rest = rest.substr(0, plus);
    }
    // The first dash after the build is removed, so "1.0.0-a-b" has the pre-release "a-b".
    if (std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        std::string_view pre = rest.substr(dash + 1);
        if (auto ok = check_identifiers(pre, "pre-release", true); !ok)
            return std::unexpected(ok.error());
        version.pre_release = pre;
        rest = rest.substr(0, dash);
    }

    std::uint64_t* const fields[] = {&version.major, &version.minor, &version.patch};
    constexpr std::string_view names[] = {"major", "minor", "patch"};
    for (std::size_t i = 0; i < 3; ++i) {
        std::size_t dot = rest.find('.');
        if ((i < 2) != (dot != std::string_view::npos))
            return fail("expected exactly three numbers, major.minor.patch");
        auto number = parse_number(rest.substr(0, dot), names[i]);
        if (!number)
            return std::unexpected(number.error());
        *fields[i] = *number;
        // After patch nothing remains; what follows the last dot has already gone to
        // `parse_number`.
        rest = i < 2 ? rest.substr(dot + 1) : std::string_view{};
    }
    return version;
}

} // namespace

// Any failure from `parse_parts` is rewritten with the whole input quoted in front of its text.
Result<Version> Version::parse(std::string_view text) {
    auto version = parse_parts(text);
    // For example `invalid semantic version: "1.x.0": minor version "x" is not a number`.
    if (!version)
        return fail(quoted("invalid semantic version: ", "", text, ": " + version.error().text()));
    return version;
}

// An empty pre-release or build part is left out together with its separator, so a parsed version
// prints back as the canonical text.
std::string Version::to_string() const {
    std::string text =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    if (!pre_release.empty())
        text += "-" + pre_release;
    if (!build.empty())
        text += "+" + build;
    return text;
}

} // namespace skiff
