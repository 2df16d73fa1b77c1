#pragma once

// A certificate that test and demo builds trust for every host it names.

#include "gtk/glib_ptr.hpp"
#include "skiff/error.hpp"

#include <gio/gio.h>
#include <string>
#include <string_view>
#include <vector>

namespace skiff::gtk {

struct TrustedCertificate {
    GObjectRef<GTlsCertificate> certificate;
    // Its subject alternative names: DNS names, then IP addresses in text form.
    std::vector<std::string> hosts;
};

// Parses the first certificate of `pem`. An error when it does not parse or names no host.
Result<TrustedCertificate> parse_trusted_certificate(std::string_view pem);

} // namespace skiff::gtk
