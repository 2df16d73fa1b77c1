/*
 * Checks parsing of a PEM certificate into a trusted certificate and the hosts it may be trusted
 * for. Every subject alternative name becomes a host; input with no such names, input that is not
 * PEM, and a truncated certificate are refused.
 */
#include "gtk/trusted_certificate.hpp"

#include <gtest/gtest.h>

namespace skiff::gtk {
namespace {

// Self-signed, subject alternative names IP:127.0.0.1, DNS:localhost, IP:::1.
constexpr std::string_view certificate_with_names = R"(-----BEGIN CERTIFICATE-----
MIIBpDCCAUqgAwIBAgIUSrMtzJj+OOvOThCBsw2UCZTF2EkwCgYIKoZIzj0EAwIw
DzENMAsGA1UEAwwEdGVzdDAgFw0yNjEyMTcyMDM0NDhaGA8yMTI2MTEyMzIwMzQ0
OFowDzENMAsGA1UEAwwEdGVzdDBZMBMGByqGSM49AgEGCCqGSM49AwEHA0IABH0M
K+ScuVssR6Tcyc8sFwftoT19f9hsoUBlouz4qxAC/OOSlCNQzVuO/zcjup0KD2oF
xVgG/sFg+lfQ36wWnh+jgYEwfzAdBgNVHQ4EFgQUtCH+idkJBgO9gqeigGKMFEs0
g+QwHwYDVR0jBBgwFoAUtCH+idkJBgO9gqeigGKMFEs0g+QwDwYDVR0TAQH/BAUw
AwEB/zAsBgNVHREEJTAjhwR/AAABgglsb2NhbGhvc3SHEAAAAAAAAAAAAAAAAAAA
AAEwCgYIKoZIzj0EAwIDSAAwRQIgMyv9dKnYUkhC8O/J/qF4FVI1RBNrzK1ro03S
OMcA7mACIQD8QNJHDJeLXfIeE6ciqVCtDt4vXe6lQCqWmMMTTwSaLQ==
-----END CERTIFICATE-----
)";

// Self-signed, no subject alternative name.
constexpr std::string_view certificate_without_names = R"(-----BEGIN CERTIFICATE-----
MIIBdzCCAR2gAwIBAgIUQQBK+DdgTOng6QY8v+OqK2Yr1LIwCgYIKoZIzj0EAwIw
EDEOMAwGA1UEAwwFbm9zYW4wIBcNMjYxMjE3MjAzNDQ4WhgPMjEyNjExMjMyMDM0
NDhaMBAxDjAMBgNVBAMMBW5vc2FuMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE
riKCcsBFT8IUWvE2rBM88cUim9BgmQjru1GjGFtbe4zBZ69VPSyOlizKDIvgXlbJ
xN1DozGQCi/7MEDZfkK8FaNTMFEwHQYDVR0OBBYEFBQvUHxvbnbTIhx1AiRKUZEG
yGl8MB8GA1UdIwQYMBaAFBQvUHxvbnbTIhx1AiRKUZEGyGl8MA8GA1UdEwEB/wQF
MAMBAf8wCgYIKoZIzj0EAwIDSAAwRQIgDMc72b4NtcZot9yEkvavQ0XLvtX2ynar
vJ1Gg/Fg7JgCIQDTboIx/zqsvELGUEsnzDspBqHAYVCmpiffpR1NGulsDw==
-----END CERTIFICATE-----
)";

TEST(TrustedCertificate, TrustsEveryHostItsAlternativeNamesGive) {
    auto trusted = parse_trusted_certificate(certificate_with_names);
    // On failure the parser's error text is shown.
    ASSERT_TRUE(trusted) << trusted.error().text();
    EXPECT_TRUE(trusted->certificate);
    // The expectation fixes both the set of hosts and their order.
    EXPECT_EQ(trusted->hosts, (std::vector<std::string>{"localhost", "127.0.0.1", "::1"}));
}

TEST(TrustedCertificate, RefusesWhatCannotBeTrustedForAnyHost) {
    // Refused cases: no alternative names, text that is not a certificate, and a valid certificate
    // cut off after 200 characters.
    for (std::string_view pem : {certificate_without_names, std::string_view("not a certificate"),
                                 certificate_with_names.substr(0, 200)}) {
        auto trusted = parse_trusted_certificate(pem);
        EXPECT_FALSE(trusted) << pem;
    }
}

} // namespace
} // namespace skiff::gtk
