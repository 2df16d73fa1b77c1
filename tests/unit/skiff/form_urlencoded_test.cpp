#include "skiff/url.hpp"

#include <gtest/gtest.h>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct FormCase {
    const char* input;
    Pairs pairs;
};

void PrintTo(const FormCase& c, std::ostream* os) {
    *os << '"' << c.input << '"';
}

class FormUrlencoded : public testing::TestWithParam<FormCase> {};

TEST_P(FormUrlencoded, Pairs) {
    EXPECT_EQ(skiff::form_urlencoded::parse(GetParam().input), GetParam().pairs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormUrlencoded,
    testing::Values(
        FormCase{"", {}}, FormCase{"domain=s7", {{"domain", "s7"}}},
        FormCase{"a=1&is_client=1&domain=s7", {{"a", "1"}, {"is_client", "1"}, {"domain", "s7"}}},
        // Pairs keep their order; a repeated key stays repeated.
        FormCase{"domain=1&domain=2", {{"domain", "1"}, {"domain", "2"}}},
        FormCase{"domain=a+b", {{"domain", "a b"}}}, FormCase{"a+b", {{"a b", ""}}},
        FormCase{"a+b=c+d", {{"a b", "c d"}}}, FormCase{"%41=%42", {{"A", "B"}}},
        // "+" is read before decoding, so an encoded plus stays a plus.
        FormCase{"domain=a%2Bb", {{"domain", "a+b"}}}, FormCase{"a", {{"a", ""}}},
        FormCase{"=v", {{"", "v"}}}, FormCase{"a=", {{"a", ""}}}, FormCase{"a=b=c", {{"a", "b=c"}}},
        FormCase{"&&a=1&&&b=2&", {{"a", "1"}, {"b", "2"}}}, FormCase{"Domain=x", {{"Domain", "x"}}},
        FormCase{"%zz=%4&%=%%41", {{"%zz", "%4"}, {"%", "%A"}}},
        FormCase{"k=%C3%A9", {{"k", "\xC3\xA9"}}},
        // Ill-formed UTF-8 after decoding becomes U+FFFD, in names and values alike.
        FormCase{"%FF=%C3", {{"\xEF\xBF\xBD", "\xEF\xBF\xBD"}}},
        FormCase{"is_client%3D1", {{"is_client=1", ""}}}));

} // namespace
