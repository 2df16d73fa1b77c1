/*
 * Tests Version::parse against tables of texts. A valid text must give the expected major, minor,
 * patch, pre-release and build fields, and must print back unchanged through to_string. An invalid
 * text must fail with an error that starts with a fixed prefix quoting the input and contains a
 * reason that names the faulty part.
 */
#include "skiff/semver.hpp"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace {

using skiff::Version;

struct ValidCase {
    std::string_view text;
    Version expected;
};

TEST(VersionParse, AcceptsValidVersionsAndPrintsThemBack) {
    // 18446744073709551615 is the largest unsigned 64-bit value, so it still parses. A numeric
    // pre-release identifier of any length is kept as text, and leading zeros are allowed only
    // where an identifier is not purely numeric, or in build metadata.
    const ValidCase cases[] = {
        {"1.2.5", {1, 2, 5, "", ""}},
        {"0.0.0", {0, 0, 0, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"18446744073709551615.0.18446744073709551615",
         {18446744073709551615ULL, 0, 18446744073709551615ULL, "", ""}},
        {"1.0.0-alpha", {1, 0, 0, "alpha", ""}},
        {"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
        {"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
        {"1.0.0-x.7.z.92", {1, 0, 0, "x.7.z.92", ""}},
        {"1.0.0-x-y-z.--", {1, 0, 0, "x-y-z.--", ""}},
        {"1.0.0-0a.00a", {1, 0, 0, "0a.00a", ""}},
        {"1.0.0-99999999999999999999999", {1, 0, 0, "99999999999999999999999", ""}},
        {"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
        {"1.0.0+001.0-x", {1, 0, 0, "", "001.0-x"}},
        {"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
        {"1.0.0-rc.1+build-1", {1, 0, 0, "rc.1", "build-1"}},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto version = Version::parse(c.text);
        ASSERT_TRUE(version.has_value()) << version.error().text();
        EXPECT_EQ(*version, c.expected);
        // Printing back the exact input shows that nothing is normalised away.
        EXPECT_EQ(version->to_string(), c.text);
    }
}

struct InvalidCase {
    std::string_view text;
    std::string_view reason; // part of the error text
};

TEST(VersionParse, RefusesInvalidTextsWithAClearError) {
    // Each reason is a substring, so several cases check only the telling part of a longer
    // message.
    const InvalidCase cases[] = {
        {"", "the text is empty"},
        {"1", "three numbers"},
        {"1.2", "three numbers"},
        {"1.2.3.4", "three numbers"},
        {"1.2.", "patch version is empty"},
        {".2.3", "major version is empty"},
        {"1..3", "minor version is empty"},
        {"01.2.3", "major version \"01\" has a leading zero"},
        {"1.02.3", "minor version \"02\" has a leading zero"},
        {"1.2.03", "patch version \"03\" has a leading zero"},
        {"v1.2.3", "major version \"v1\" is not a number"},
        {" 1.2.3", "is not a number"},
        {"1.2.3 ", "patch version \"3 \" is not a number"},
        {"1.2.x", "is not a number"},
        {"18446744073709551616.0.0",
         "major version \"18446744073709551616\" does not fit in 64 bits"},
        {"1.99999999999999999999.0", "does not fit in 64 bits"},
        {"1.2.3-", "pre-release is empty"},
        {"1.2.3-alpha..1", "has an empty identifier"},
        {"1.2.3-alpha.", "has an empty identifier"},
        {"1.2.3-01", "pre-release identifier \"01\" has a leading zero"},
        {"1.2.3-alpha.007", "leading zero"},
        {"1.2.3-al_pha", "has the character '_'"},
        {"1.2.3-\xC3\x84", "pre-release identifier \"\xC3\x84\" has the byte 0xC3"},
        {"1.2.3+", "build metadata is empty"},
        {"1.2.3+a..b", "has an empty identifier"},
        {"1.2.3+a+b", "has the character '+'"},
        {"1.2.3-+b", "pre-release is empty"},
        {"-1.2.3", "three numbers"},
        {"+1.2.3", "three numbers"},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto version = Version::parse(c.text);
        // If parsing wrongly succeeds, the failure message prints the parsed version.
        ASSERT_FALSE(version.has_value()) << version->to_string();
        const std::string& text = version.error().text();
        // rfind starting at position 0 can only match at the very start, so this is a prefix
        // check.
        EXPECT_EQ(text.rfind("invalid semantic version: \"" + std::string(c.text) + "\": ", 0), 0u)
            << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

} // namespace
