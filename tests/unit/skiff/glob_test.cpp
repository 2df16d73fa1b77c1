/*
 * Tests how GlobPattern compiles and matches, using tables of cases. The cases cover literal text,
 * * and ?, bracket sets with negation, ranges and character classes, and backslash escapes; a list
 * of malformed patterns must be refused by compile. must_compile turns a failed compile into a
 * test failure but still returns a pattern, so each case can call matches without checking first.
 */
#include "skiff/glob.hpp"

#include <gtest/gtest.h>

namespace {

using skiff::GlobPattern;

// A failed compile fails the test, but the case still runs against the empty pattern, which
// matches only empty text.
GlobPattern must_compile(std::string_view pattern) {
    auto glob = GlobPattern::compile(pattern);
    EXPECT_TRUE(glob) << pattern << ": " << glob.error().text();
    return glob ? *glob : *GlobPattern::compile("");
}

// One table row: the pattern, the text and whether matches must return true.
struct GlobCase {
    const char* pattern;
    const char* text;
    bool matches;
};

// Lets gtest name a failing row by its pattern and text.
void PrintTo(const GlobCase& c, std::ostream* os) {
    *os << '"' << c.pattern << "\" against \"" << c.text << '"';
}

class GlobMatch : public testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatch, Matches) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(must_compile(c.pattern).matches(c.text), c.matches);
}

// A literal pattern matches only the whole text and is case-sensitive; the empty pattern matches
// only empty text.
INSTANTIATE_TEST_SUITE_P(Literal, GlobMatch,
                         testing::Values(GlobCase{"main", "main", true},
                                         GlobCase{"main", "main2", false},
                                         GlobCase{"main", "xmain", false},
                                         GlobCase{"main", "Main", false},
                                         GlobCase{"main", "", false}, GlobCase{"main", "ma", false},
                                         GlobCase{"", "", true}, GlobCase{"", "main", false}));

// * matches any run, including / and a leading dot; ? matches exactly one character; both ! and ^
// negate a set; ] written first in a set is literal.
INSTANTIATE_TEST_SUITE_P(
    Wildcards, GlobMatch,
    testing::Values(GlobCase{"*", "", true}, GlobCase{"*", "any/thing with spaces", true},
                    GlobCase{"*", ".hidden", true}, GlobCase{"win-*", "win-", true},
                    GlobCase{"win-*", "window", false}, GlobCase{"*-main", "a/b-main", true},
                    GlobCase{"win-?", "win-1", true}, GlobCase{"win-?", "win-12", false},
                    GlobCase{"win-?", "win-", false}, GlobCase{"[ab]c", "bc", true},
                    GlobCase{"[ab]c", "cc", false}, GlobCase{"[!a]c", "bc", true},
                    GlobCase{"[!a]c", "ac", false}, GlobCase{"[^a]c", "ac", false},
                    GlobCase{"[a-c]", "b", true}, GlobCase{"[]]", "]", true},
                    GlobCase{"[[:digit:]]x", "7x", true}, GlobCase{"[[:digit:]]x", "ax", false},
                    GlobCase{"\\*", "*", true}, GlobCase{"\\*", "a", false},
                    GlobCase{"a\\?", "a?", true}, GlobCase{"a\\?", "ab", false}));

TEST(GlobPattern, RejectsPatternsTheMatcherWouldMisread) {
    // Each of these must fail with an error whose text starts with the fixed prefix.
    for (const char* bad : {"[abc", "[", "[]", "[!]", "a[b", "a\\", "[[:nope:]]", "[[:alpha:"}) {
        auto glob = GlobPattern::compile(bad);
        ASSERT_FALSE(glob) << bad;
        EXPECT_TRUE(glob.error().text().starts_with("invalid glob pattern")) << glob.error().text();
    }
    // The length is given so the NUL byte stays inside the view; a pattern holding NUL is refused.
    EXPECT_FALSE(GlobPattern::compile(std::string_view("ma\0in", 5)));
}

TEST(GlobPattern, KeepsItsText) {
    EXPECT_EQ(must_compile("win-[0-9]*").text(), "win-[0-9]*");
}

TEST(GlobPattern, LongLabelsAndNulBytes) {
    std::string long_label(1000, 'x');
    // A 1000-byte label still matches.
    EXPECT_TRUE(must_compile("x*").matches(long_label));
    // Even * refuses text that holds a NUL byte.
    EXPECT_FALSE(must_compile("*").matches(std::string_view("a\0b", 3)));
}

} // namespace
