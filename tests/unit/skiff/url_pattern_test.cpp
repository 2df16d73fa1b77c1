#include "skiff/url_pattern.hpp"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using skiff::Url;
using skiff::UrlPattern;
using skiff::UrlPatternInit;

UrlPattern must_compile(std::string_view text, std::optional<std::string_view> base = {},
                        skiff::UrlPatternOptions options = {}) {
    auto pattern = UrlPattern::compile(text, base, options);
    EXPECT_TRUE(pattern) << text << ": " << pattern.error().text();
    return pattern ? *pattern : *UrlPattern::compile("https://invalid.invalid/");
}

Url must_parse(std::string_view input) {
    auto url = Url::parse(input);
    EXPECT_TRUE(url) << input << ": " << url.error().text();
    return url ? *url : *Url::parse("about:invalid");
}

// test() and exec() of a parsed URL, where the pattern must be able to answer.
bool must_test(const UrlPattern& pattern, std::string_view url) {
    auto tested = pattern.test(must_parse(url));
    EXPECT_TRUE(tested) << url << ": " << tested.error().text();
    return tested.value_or(false);
}

std::optional<skiff::UrlPatternResult> must_exec(const UrlPattern& pattern, std::string_view url) {
    auto result = pattern.exec(must_parse(url));
    EXPECT_TRUE(result) << url << ": " << result.error().text();
    return result ? *result : std::nullopt;
}

struct SiteCase {
    const char* url;
    bool matches;
};

void PrintTo(const SiteCase& c, std::ostream* os) {
    *os << '"' << c.url << '"';
}

// The access table's remote pattern: every https page of the maker's host, on its default port.
class SitePattern : public testing::TestWithParam<SiteCase> {};

TEST_P(SitePattern, MatchesOnlyTheMakersHttpsPages) {
    const UrlPattern pattern = must_compile("https://www.morvik.example/*");
    const SiteCase& c = GetParam();
    EXPECT_EQ(must_test(pattern, c.url), c.matches);
    // The string form parses the URL itself and must agree.
    auto tested = pattern.test(std::string_view(c.url));
    ASSERT_TRUE(tested);
    EXPECT_EQ(*tested, c.matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SitePattern,
    testing::Values(SiteCase{"https://www.morvik.example/", true},
                    SiteCase{"https://www.morvik.example/vtra/client/login.php", true},
                    SiteCase{"https://www.morvik.example/game?is_client=1&domain=s7", true},
                    SiteCase{"https://www.morvik.example/a#fragment", true},
                    SiteCase{"https://user:secret@www.morvik.example/", true},
                    SiteCase{"https://WWW.MORVIK.EXAMPLE:443/x", true},
                    SiteCase{"http://www.morvik.example/", false},
                    SiteCase{"wss://www.morvik.example/", false},
                    SiteCase{"https://localhost/", false},
                    SiteCase{"https://morvik.example/", false},
                    SiteCase{"https://api.morvik.example/", false},
                    SiteCase{"https://sub.www.morvik.example/", false},
                    SiteCase{"https://www.morvik.example.evil.example/", false},
                    SiteCase{"https://www.morvik.example:8443/", false},
                    SiteCase{"skiff://localhost/index.html", false}));

TEST(UrlPattern, ComponentPatternsOfTheSitePattern) {
    const UrlPattern pattern = must_compile("https://www.morvik.example/*");
    EXPECT_EQ(pattern.text(), "https://www.morvik.example/*");
    EXPECT_EQ(pattern.protocol(), "https");
    EXPECT_EQ(pattern.username(), "*");
    EXPECT_EQ(pattern.password(), "*");
    EXPECT_EQ(pattern.hostname(), "www.morvik.example");
    EXPECT_EQ(pattern.port(), "");
    EXPECT_EQ(pattern.pathname(), "/*");
    EXPECT_EQ(pattern.search(), "*");
    EXPECT_EQ(pattern.hash(), "*");
    EXPECT_FALSE(pattern.has_regexp_groups());
}

TEST(UrlPattern, ExecReportsInputsAndGroups) {
    const UrlPattern pattern = must_compile("https://:sub.morvik.example/:section/*");
    auto result = must_exec(pattern, "https://www.morvik.example/vtra/client/login.php");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->hostname.input, "www.morvik.example");
    EXPECT_EQ(result->hostname.groups.at("sub"), "www");
    EXPECT_EQ(result->pathname.groups.at("section"), "vtra");
    EXPECT_EQ(result->pathname.groups.at("0"), "client/login.php");
    EXPECT_EQ(result->search.groups.at("0"), "");
    ASSERT_EQ(result->inputs.size(), 1u);
    EXPECT_EQ(std::get<std::string>(result->inputs[0]),
              "https://www.morvik.example/vtra/client/login.php");
    EXPECT_FALSE(must_exec(pattern, "https://www.morvik.example/"));
}

TEST(UrlPattern, RegexpGroupsAndOptionalGroups) {
    const UrlPattern pattern = must_compile("https://example.com/item/:id(\\d+)/:tab?");
    EXPECT_TRUE(pattern.has_regexp_groups());
    EXPECT_EQ(pattern.pathname(), "/item/:id(\\d+)/:tab?");
    EXPECT_TRUE(must_test(pattern, "https://example.com/item/42"));
    EXPECT_TRUE(must_test(pattern, "https://example.com/item/42/reviews"));
    // The "/" before an optional group is optional with it, so a bare trailing "/" is extra.
    EXPECT_FALSE(must_test(pattern, "https://example.com/item/42/"));
    EXPECT_FALSE(must_test(pattern, "https://example.com/item/x42"));
    auto result = must_exec(pattern, "https://example.com/item/42");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pathname.groups.at("id"), "42");
    // A group that took no part in the match has no value, which differs from an empty one.
    EXPECT_EQ(result->pathname.groups.at("tab"), std::nullopt);
}

TEST(UrlPattern, RelativeStringNeedsABase) {
    EXPECT_FALSE(UrlPattern::compile("/vtra/*"));
    const UrlPattern pattern = must_compile("/vtra/*", "https://www.morvik.example/a/b");
    EXPECT_EQ(pattern.hostname(), "www.morvik.example");
    EXPECT_EQ(pattern.pathname(), "/vtra/*");
    EXPECT_TRUE(must_test(pattern, "https://www.morvik.example/vtra/x"));
    auto relative = pattern.test(std::string_view("/vtra/y"), "https://www.morvik.example/");
    ASSERT_TRUE(relative);
    EXPECT_TRUE(*relative);
}

TEST(UrlPattern, InitRecord) {
    UrlPatternInit init;
    init.protocol = "https";
    init.hostname = "{*.}?morvik.example";
    init.pathname = "/service/*";
    auto pattern = UrlPattern::compile(init);
    ASSERT_TRUE(pattern) << pattern.error().text();
    EXPECT_EQ(pattern->text(),
              R"({"protocol":"https","hostname":"{*.}?morvik.example","pathname":"/service/*"})");
    EXPECT_TRUE(must_test(*pattern, "https://morvik.example/service/"));
    EXPECT_TRUE(must_test(*pattern, "https://www.morvik.example/service/x"));
    // Members the init leaves out are wildcards: any port here.
    EXPECT_TRUE(must_test(*pattern, "https://www.morvik.example:8443/service/x"));
    EXPECT_FALSE(must_test(*pattern, "https://www.morvik.example/other"));

    UrlPatternInit input;
    input.pathname = "/service/help";
    input.base_url = "https://www.morvik.example";
    auto tested = pattern->test(input);
    ASSERT_TRUE(tested);
    EXPECT_TRUE(*tested);
    // The standard refuses a base URL string next to an init record.
    EXPECT_FALSE(pattern->test(input, "https://www.morvik.example"));
    EXPECT_FALSE(UrlPattern::compile(skiff::UrlPatternInput(init), "https://a/", {}));
}

TEST(UrlPattern, IgnoreCase) {
    const UrlPattern plain = must_compile("https://example.com/Vtra/*");
    const UrlPattern folded = must_compile("https://example.com/Vtra/*", {}, {.ignore_case = true});
    EXPECT_FALSE(must_test(plain, "https://example.com/VTRA/x"));
    EXPECT_TRUE(must_test(folded, "https://example.com/VTRA/x"));
    EXPECT_TRUE(must_test(folded, "https://example.com/vtra/x"));
}

TEST(UrlPattern, UnparsableUrlIsNoMatch) {
    const UrlPattern pattern = must_compile("https://*/*");
    auto tested = pattern.test(std::string_view("https://exa mple/"));
    ASSERT_TRUE(tested);
    EXPECT_FALSE(*tested);
    auto executed = pattern.exec(std::string_view("not a url"));
    ASSERT_TRUE(executed);
    EXPECT_FALSE(executed->has_value());
}

TEST(UrlPattern, InvalidPatterns) {
    for (const char* bad :
         {"https://example.com/(", "https://example.com/:id(\\m)", "https://example.com/([a-z]",
          "https://example.com/:a/:a", "https://exa mple.com/", "https://example.com:99999/",
          "https://example.com/{x"}) {
        auto pattern = UrlPattern::compile(bad);
        ASSERT_FALSE(pattern) << bad;
        EXPECT_TRUE(pattern.error().text().starts_with("invalid URL pattern")) << bad;
    }
}

// ECMAScript regular expression features reach PCRE2 with their ECMAScript meaning.
TEST(UrlPattern, RegexpDialect) {
    auto matches = [](std::string_view pathname, std::string_view input) {
        UrlPatternInit init;
        init.pathname = std::string(pathname);
        auto pattern = UrlPattern::compile(init);
        EXPECT_TRUE(pattern) << pathname << ": " << pattern.error().text();
        UrlPatternInit url;
        url.pathname = std::string(input);
        return pattern && pattern->test(url).value_or(false);
    };
    EXPECT_TRUE(matches("/([\\d&&[0-1]])", "/1"));
    EXPECT_FALSE(matches("/([\\d&&[0-1]])", "/2"));
    EXPECT_TRUE(matches("/([[a-z]--[aeiou]]+)", "/xyz"));
    EXPECT_FALSE(matches("/([[a-z]--[aeiou]]+)", "/xaz"));
    EXPECT_TRUE(matches("/(\\u{41}\\u{62})", "/Ab"));
    EXPECT_TRUE(matches("/(\\p{Lu}+)", "/ABC"));
    EXPECT_FALSE(matches("/(\\p{Lu}+)", "/AbC"));
    EXPECT_TRUE(matches("/(a(?=b)b)", "/ab"));
    EXPECT_TRUE(matches("/(\\x41\\u0042)", "/AB"));
    // "\s" is ECMAScript's set, not PCRE2's ASCII one; "." stops at a line terminator.
    EXPECT_TRUE(matches("/(.\\S)", "/ab"));
    for (const char* bad : {"/(\\a)", "/(a{)", "/(a**)", "/([a-z&&b])", "/([(])", "/(\\2)"}) {
        UrlPatternInit init;
        init.pathname = bad;
        auto compiled = UrlPattern::compile(init);
        EXPECT_FALSE(compiled) << bad << " compiled, pathname " << compiled->pathname();
    }
}

std::string repeated(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::string segments(int count) {
    std::string path;
    for (int i = 0; i < count; ++i)
        path += "/s" + std::to_string(i);
    return path;
}

// Wildcards that can split a path in exponentially many ways exhaust the backtracking matcher
// long before three dozen of them; test() still answers, and exec(), which needs the groups,
// says that it cannot instead of answering "no match".
TEST(UrlPattern, ManyWildcardsMatchWhatTheyShould) {
    const UrlPattern pattern = must_compile("https://example.com" + repeated("/*", 36));
    const std::string site = "https://example.com";
    EXPECT_TRUE(must_test(pattern, site + segments(36)));
    EXPECT_TRUE(must_test(pattern, site + segments(40)));
    EXPECT_FALSE(must_test(pattern, site + segments(35)));
    EXPECT_FALSE(must_test(pattern, "https://example.org" + segments(36)));

    const auto executed = pattern.exec(must_parse(site + segments(36)));
    ASSERT_FALSE(executed) << "exec() answered " << executed->has_value();
    EXPECT_NE(executed.error().text().find("gave up"), std::string::npos)
        << executed.error().text();
}

// A repeated group over a long path takes more than the engine's default stack.
TEST(UrlPattern, LongRepeatedGroupsMatch) {
    const UrlPattern pattern = must_compile("https://example.com/:parts+");
    const std::string path = segments(4000);
    const auto result = must_exec(pattern, "https://example.com" + path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pathname.groups.at("parts"), path.substr(1));
    EXPECT_FALSE(must_test(pattern, "https://example.com" + path + "/"));
}

// Where neither matcher can decide (a backreference keeps the second one out), test() is an
// error too, for every form of input.
TEST(UrlPattern, UndecidableMatchIsAnError) {
    const UrlPattern pattern = must_compile("https://example.com" + repeated("/*", 30) + "/(\\1)");
    const std::string url = "https://example.com" + segments(31);
    const auto gave_up = [](const auto& result) {
        return !result && result.error().text().find("gave up") != std::string::npos;
    };
    EXPECT_TRUE(gave_up(pattern.test(must_parse(url))));
    EXPECT_TRUE(gave_up(pattern.test(std::string_view(url))));
    UrlPatternInit init;
    init.protocol = "https";
    init.hostname = "example.com";
    init.pathname = segments(31);
    EXPECT_TRUE(gave_up(pattern.test(init)));
    EXPECT_TRUE(gave_up(pattern.exec(std::string_view(url))));
    // The same pattern still answers where the backtracking matcher finishes.
    EXPECT_FALSE(must_test(pattern, "https://example.com/a"));
}

TEST(UrlPattern, CopiesShareOneCompiledFormAcrossThreads) {
    const UrlPattern original = must_compile("https://:sub.morvik.example/:id(\\d+)");
    const Url good = must_parse("https://www.morvik.example/123");
    const Url bad = must_parse("https://www.morvik.example/12a");
    std::vector<std::thread> threads;
    std::atomic<int> mismatches = 0;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([copy = original, &good, &bad, &mismatches] {
            for (int i = 0; i < 2000; ++i) {
                if (copy.test(good) != true || copy.test(bad) != false)
                    ++mismatches;
                auto result = copy.exec(good);
                if (!result || !*result || (*result)->pathname.groups.at("id") != "123")
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
