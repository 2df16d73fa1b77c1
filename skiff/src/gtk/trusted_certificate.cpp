/*
 * Parses a PEM certificate with GIO and collects the host names it vouches for from its
 * "dns-names" and "ip-addresses" properties. A certificate that names neither kind is an error.
 */
#include "gtk/trusted_certificate.hpp"

#include <memory>

namespace skiff::gtk {
namespace {

using GPtrArrayPtr = std::unique_ptr<GPtrArray, GFreeWith<g_ptr_array_unref>>;

// g_object_get hands us a reference to the array, which the returned pointer drops; the pointer is
// null when the property is unset.
GPtrArrayPtr array_property(GTlsCertificate* certificate, const char* name) {
    GPtrArray* array = nullptr;
    g_object_get(certificate, name, &array, nullptr);
    return GPtrArrayPtr(array);
}

} // namespace

Result<TrustedCertificate> parse_trusted_certificate(std::string_view pem) {
    GError* raw_error = nullptr;
    auto certificate = GObjectRef<GTlsCertificate>::adopt(
        g_tls_certificate_new_from_pem(pem.data(), static_cast<gssize>(pem.size()), &raw_error));
    GErrorPtr error(raw_error);
    if (!certificate)
        return fail(std::string("the trusted certificate does not parse: ") +
                    (error ? error->message : "unknown error"));

    TrustedCertificate trusted{certificate, {}};
    if (auto names = array_property(certificate.get(), "dns-names")) {
        for (guint i = 0; i < names->len; ++i) {
            gsize size = 0;
            const auto* data = static_cast<const char*>(
                g_bytes_get_data(static_cast<GBytes*>(names->pdata[i]), &size));
            // Entries without bytes are skipped, so no host is ever empty.
            if (data != nullptr && size > 0)
                trusted.hosts.emplace_back(data, size);
        }
    }
    if (auto addresses = array_property(certificate.get(), "ip-addresses")) {
        for (guint i = 0; i < addresses->len; ++i) {
            GCharPtr text(
                g_inet_address_to_string(static_cast<GInetAddress*>(addresses->pdata[i])));
            trusted.hosts.emplace_back(text.get());
        }
    }
    if (trusted.hosts.empty())
        return fail("the trusted certificate names no host (no subject alternative name)");
    return trusted;
}

} // namespace skiff::gtk
