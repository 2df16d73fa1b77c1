#include "skiff/url.hpp"

#include <gtest/gtest.h>

namespace {

using skiff::Url;

Url must_parse(std::string_view input, const Url* base = nullptr) {
    auto url = Url::parse(input, base);
    EXPECT_TRUE(url) << input << ": " << url.error().text();
    return url ? *url : *Url::parse("about:invalid");
}

struct ParseCase {
    const char* input;
    const char* base; // nullptr: none
    const char* href; // nullptr: the parse fails
};

void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.input << "\" base " << (c.base ? c.base : "(none)");
}

class UrlParse : public testing::TestWithParam<ParseCase> {};

TEST_P(UrlParse, Href) {
    const ParseCase& c = GetParam();
    std::optional<Url> base;
    if (c.base)
        base = must_parse(c.base);
    auto url = Url::parse(c.input, base ? &*base : nullptr);
    if (c.href == nullptr) {
        ASSERT_FALSE(url) << "parsed as " << url->href();
        EXPECT_TRUE(url.error().text().starts_with("invalid URL: ")) << url.error().text();
    } else {
        ASSERT_TRUE(url) << url.error().text();
        EXPECT_EQ(url->href(), c.href);
        // Serialisation is idempotent: the href parses back to itself.
        auto again = Url::parse(url->href());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->href(), url->href());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Special, UrlParse,
    testing::Values(
        ParseCase{"https://EXAMPLE.com/../x", nullptr, "https://example.com/x"},
        ParseCase{"https:example.org", nullptr, "https://example.org/"},
        ParseCase{"https://////example.com///", nullptr, "https://example.com///"},
        ParseCase{"https://example.com/././foo", nullptr, "https://example.com/foo"},
        ParseCase{"HTTPS://example.com", nullptr, "https://example.com/"},
        ParseCase{"https:\\\\example.com\\a\\b", nullptr, "https://example.com/a/b"},
        ParseCase{"https://example.com/a/b/../c/./d", nullptr, "https://example.com/a/c/d"},
        ParseCase{"https://example.com/%2e%2E/x", nullptr, "https://example.com/x"},
        ParseCase{"https://example.com/a/..", nullptr, "https://example.com/"},
        ParseCase{"https://example.org//", nullptr, "https://example.org//"},
        ParseCase{" \t https://exa\nmple.com/\r ", nullptr, "https://example.com/"},
        ParseCase{"https://example.com:443/", nullptr, "https://example.com/"},
        ParseCase{"http://example.com:0080/", nullptr, "http://example.com/"},
        ParseCase{"ws://example.com:443/", nullptr, "ws://example.com:443/"},
        ParseCase{"https://user:pass@example.org/", nullptr, "https://user:pass@example.org/"},
        ParseCase{"https://a@b@example.org/", nullptr, "https://a%40b@example.org/"},
        ParseCase{"https://:@example.org/", nullptr, "https://example.org/"},
        ParseCase{"ftp://example.com/", nullptr, "ftp://example.com/"},
        ParseCase{"https://ex ample.org/", nullptr, nullptr},
        ParseCase{"https://example.com:demo", nullptr, nullptr},
        ParseCase{"https://example.com:65536/", nullptr, nullptr},
        ParseCase{"https://", nullptr, nullptr}, ParseCase{"https://user@/", nullptr, nullptr},
        ParseCase{"https://ex%00ample/", nullptr, nullptr},
        ParseCase{"https://ex%ample/", nullptr, nullptr},
        ParseCase{"https://exa<mple/", nullptr, nullptr}, ParseCase{"example", nullptr, nullptr},
        ParseCase{"", nullptr, nullptr}));

INSTANTIATE_TEST_SUITE_P(File, UrlParse,
                         testing::Values(ParseCase{"file:///C|/demo", nullptr, "file:///C:/demo"},
                                         ParseCase{"..", "file:///C:/demo", "file:///C:/"},
                                         ParseCase{"file://loc%61lhost/", nullptr, "file:///"},
                                         ParseCase{"file://host/x", nullptr, "file://host/x"},
                                         ParseCase{"file:/a/b", nullptr, "file:///a/b"},
                                         ParseCase{"b", "file:///a/c", "file:///a/b"}));

INSTANTIATE_TEST_SUITE_P(
    Ipv4, UrlParse,
    testing::Values(ParseCase{"http://0x7f.1/", nullptr, "http://127.0.0.1/"},
                    ParseCase{"http://4294967295/", nullptr, "http://255.255.255.255/"},
                    ParseCase{"http://0300.0250.0.1/", nullptr, "http://192.168.0.1/"},
                    ParseCase{"http://1.2.3.4./", nullptr, "http://1.2.3.4/"},
                    ParseCase{"http://0x/", nullptr, "http://0.0.0.0/"},
                    ParseCase{"http://4294967296/", nullptr, nullptr},
                    ParseCase{"http://192.168.0.257/", nullptr, nullptr},
                    ParseCase{"http://256.0.0.1/", nullptr, nullptr},
                    ParseCase{"http://1.2.3.4.5/", nullptr, nullptr},
                    ParseCase{"http://foo.09/", nullptr, nullptr},
                    ParseCase{"http://1.2.3.09.x/", nullptr, "http://1.2.3.09.x/"},
                    ParseCase{"http://08.1/", nullptr, nullptr}));

INSTANTIATE_TEST_SUITE_P(
    Ipv6, UrlParse,
    testing::Values(ParseCase{"http://[::1]/", nullptr, "http://[::1]/"},
                    ParseCase{"http://[0:0:0:0:0:0:0:1]", nullptr, "http://[::1]/"},
                    ParseCase{"http://[2001:DB8::FF00:42:8329]", nullptr,
                              "http://[2001:db8::ff00:42:8329]/"},
                    ParseCase{"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/"},
                    ParseCase{"http://[0:1:0:0:1:0:0:0]/", nullptr, "http://[0:1:0:0:1::]/"},
                    ParseCase{"http://[1:0:2:3:4:5:6:7]/", nullptr, "http://[1:0:2:3:4:5:6:7]/"},
                    ParseCase{"http://[::127.0.0.1]/", nullptr, "http://[::7f00:1]/"},
                    ParseCase{"http://[::]:8080/", nullptr, "http://[::]:8080/"},
                    ParseCase{"foo://[::1]/", nullptr, "foo://[::1]/"},
                    ParseCase{"http://[1:2:3:4:5:6:7:8:9]/", nullptr, nullptr},
                    ParseCase{"http://[::1/", nullptr, nullptr},
                    ParseCase{"http://[1::2::3]/", nullptr, nullptr},
                    ParseCase{"http://[::1.2.3]/", nullptr, nullptr},
                    ParseCase{"http://[::01.2.3.4]/", nullptr, nullptr},
                    ParseCase{"http://[www.example.com]/", nullptr, nullptr}));

INSTANTIATE_TEST_SUITE_P(
    Idna, UrlParse,
    testing::Values(ParseCase{"http://\xF0\x9F\x9A\xB2.com/", nullptr, "http://xn--h78h.com/"},
                    ParseCase{"https://fa\xC3\x9F.de/", nullptr, "https://xn--fa-hia.de/"},
                    ParseCase{"http://\xEF\xBC\xA1.com/", nullptr, "http://a.com/"},
                    ParseCase{"http://a\xE3\x80\x82"
                              "b/",
                              nullptr, "http://a.b/"},
                    ParseCase{"http://%41.com/", nullptr, "http://a.com/"},
                    ParseCase{"http://XN--CAF-DMA.com/", nullptr, "http://xn--caf-dma.com/"},
                    ParseCase{"http://a-.b--c.-d/", nullptr, "http://a-.b--c.-d/"},
                    ParseCase{"http://caf\xC3\xA9-/", nullptr, "http://xn--caf--dpa/"},
                    ParseCase{"http://xn--a.com/", nullptr, nullptr},
                    ParseCase{"http://a\xE2\x80\x8D"
                              "b/",
                              nullptr, nullptr},
                    ParseCase{"http://%zz/", nullptr, nullptr},
                    ParseCase{"http://%C2%AD/", nullptr, nullptr},
                    ParseCase{"http://%FF/", nullptr, nullptr}));

INSTANTIATE_TEST_SUITE_P(
    NonSpecial, UrlParse,
    testing::Values(ParseCase{"foo://host/path?q#f", nullptr, "foo://host/path?q#f"},
                    ParseCase{"foo://Ex%41mple/", nullptr, "foo://Ex%41mple/"},
                    ParseCase{"foo://h\xC3\xA9/", nullptr, "foo://h%C3%A9/"},
                    ParseCase{"mailto:Someone@Example.com", nullptr, "mailto:Someone@Example.com"},
                    ParseCase{"web+demo:/.//not-a-host/", nullptr, "web+demo:/.//not-a-host/"},
                    ParseCase{"foo://", nullptr, "foo://"},
                    ParseCase{"foo:\\a\\b", nullptr, "foo:\\a\\b"},
                    ParseCase{"sc:a b ?q", nullptr, "sc:a b%20?q"},
                    ParseCase{"foo://a b/", nullptr, nullptr},
                    ParseCase{"foo://a:b/", nullptr, nullptr}));

INSTANTIATE_TEST_SUITE_P(
    PercentEncoding, UrlParse,
    testing::Values(ParseCase{"https://example.com/\xC3\xA9?\xC3\xA9#\xC3\xA9", nullptr,
                              "https://example.com/%C3%A9?%C3%A9#%C3%A9"},
                    ParseCase{"https://example.com/a b\"<>`{}", nullptr,
                              "https://example.com/a%20b%22%3C%3E%60%7B%7D"},
                    ParseCase{"https://example.com/?a b'\"#x y`", nullptr,
                              "https://example.com/?a%20b%27%22#x%20y%60"},
                    ParseCase{"foo://x/?'", nullptr, "foo://x/?'"},
                    ParseCase{"https://example.com/%7e%zz", nullptr, "https://example.com/%7e%zz"},
                    ParseCase{"https://us er:p@ss@example.com/", nullptr,
                              "https://us%20er:p%40ss@example.com/"},
                    ParseCase{"https://example.com/\xFF", nullptr,
                              "https://example.com/%EF%BF%BD"}));

INSTANTIATE_TEST_SUITE_P(
    Relative, UrlParse,
    testing::Values(
        ParseCase{"?x", "https://a/b/c?y#z", "https://a/b/c?x"},
        ParseCase{"#f", "https://a/b?q", "https://a/b?q#f"},
        ParseCase{"", "https://a/b?q#f", "https://a/b?q"},
        ParseCase{"//other/p", "https://a/b", "https://other/p"},
        ParseCase{"/abs", "https://u:p@a:81/b/c", "https://u:p@a:81/abs"},
        ParseCase{"../x", "https://a/b/c/d", "https://a/b/x"},
        ParseCase{"\\x", "https://a/b/c", "https://a/x"},
        ParseCase{"hello:world", "https://example.com/", "hello:world"},
        ParseCase{"https:example.org", "https://example.com/", "https://example.com/example.org"},
        ParseCase{"\\example\\..\\demo/.\\", "https://example.com/", "https://example.com/demo/"},
        ParseCase{"example", "https://example.com/demo", "https://example.com/example"},
        ParseCase{"#x", "mailto:a", "mailto:a#x"}, ParseCase{"x", "mailto:a", nullptr},
        ParseCase{"y", "foo://h/x", "foo://h/y"}));

TEST(Url, ComponentsAreViewsOfTheSerialisation) {
    Url url = must_parse("HTTPS://user:pa%20ss@Example.COM:8080/p/a?q=1&r#frag");
    EXPECT_EQ(url.href(), "https://user:pa%20ss@example.com:8080/p/a?q=1&r#frag");
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.username(), "user");
    EXPECT_EQ(url.password(), "pa%20ss");
    EXPECT_EQ(url.host(), "example.com:8080");
    EXPECT_EQ(url.hostname(), "example.com");
    EXPECT_EQ(url.port(), "8080");
    EXPECT_EQ(url.port_number(), 8080);
    EXPECT_EQ(url.pathname(), "/p/a");
    EXPECT_EQ(url.query(), "q=1&r");
    EXPECT_EQ(url.fragment(), "frag");
    EXPECT_EQ(url.origin(), "https://example.com:8080");
    EXPECT_TRUE(url.is_special());
    EXPECT_TRUE(url.has_host());
    EXPECT_FALSE(url.has_opaque_path());
}

TEST(Url, AbsentAndEmptyQueryAndFragmentDiffer) {
    Url bare = must_parse("https://a/");
    EXPECT_EQ(bare.query(), std::nullopt);
    EXPECT_EQ(bare.fragment(), std::nullopt);
    Url empty = must_parse("https://a/?#");
    EXPECT_EQ(empty.query(), "");
    EXPECT_EQ(empty.fragment(), "");
    Url only_fragment = must_parse("https://a/#?x");
    EXPECT_EQ(only_fragment.query(), std::nullopt);
    EXPECT_EQ(only_fragment.fragment(), "?x");
}

TEST(Url, DefaultPortIsNotKept) {
    Url url = must_parse("https://a:443/");
    EXPECT_EQ(url.port(), "");
    EXPECT_EQ(url.port_number(), std::nullopt);
    EXPECT_EQ(url.host(), "a");
}

TEST(Url, OpaquePathAndNullHost) {
    Url url = must_parse("mailto:someone@example.com?subject=hi");
    EXPECT_TRUE(url.has_opaque_path());
    EXPECT_FALSE(url.has_host());
    EXPECT_EQ(url.hostname(), "");
    EXPECT_EQ(url.pathname(), "someone@example.com");
    EXPECT_EQ(url.query(), "subject=hi");
    EXPECT_FALSE(url.is_special());
}

TEST(Url, Origins) {
    auto origin = [](const char* input) { return must_parse(input).origin(); };
    EXPECT_EQ(origin("https://a.example/x"), "https://a.example");
    EXPECT_EQ(origin("http://a.example:81/"), "http://a.example:81");
    EXPECT_EQ(origin("http://[::1]:81/"), "http://[::1]:81");
    EXPECT_EQ(origin("blob:https://a.example:8080/uuid"), "https://a.example:8080");
    EXPECT_EQ(origin("blob:foo://a/"), "null");
    EXPECT_EQ(origin("file:///etc/hosts"), "null");
    EXPECT_EQ(origin("skiff://localhost/index.html"), "null");
}

TEST(Url, EqualityIsByHref) {
    EXPECT_EQ(must_parse("HTTPS://A:443/./b"), must_parse("https://a/b"));
    EXPECT_FALSE(must_parse("https://a/b") == must_parse("https://a/b?"));
}

TEST(Url, BaseMayBeUsedAfterCopying) {
    Url base = must_parse("https://u:p@a.example:81/dir/file?q#f");
    Url copy = base;
    Url url = must_parse("other", &copy);
    EXPECT_EQ(url.href(), "https://u:p@a.example:81/dir/other");
}

TEST(PercentDecode, DecodesOnlyWellFormedEscapes) {
    EXPECT_EQ(skiff::percent_decode("%41%2b%zz%4%"), "A+%zz%4%");
    EXPECT_EQ(skiff::percent_decode("%C3%A9"), "\xC3\xA9");
    EXPECT_EQ(skiff::percent_decode("%00"), std::string(1, '\0'));
}

TEST(ToValidUtf8, ReplacesEachMaximalBadSubpart) {
    EXPECT_EQ(skiff::to_valid_utf8("a\xC3\xA9z"), "a\xC3\xA9z");
    EXPECT_EQ(skiff::to_valid_utf8("\xFF"), "\xEF\xBF\xBD");
    // A truncated three-byte sequence is one replacement; the byte after it stands.
    EXPECT_EQ(skiff::to_valid_utf8("\xE2\x82"
                                   "a"),
              "\xEF\xBF\xBD"
              "a");
    // Surrogates encoded in UTF-8 are ill-formed, byte by byte.
    EXPECT_EQ(skiff::to_valid_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
