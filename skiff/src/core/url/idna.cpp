// Domain to ASCII through ICU's UTS #46 implementation.

#include "url/encoding.hpp"
#include "url/host.hpp"

#include <memory>
#include <unicode/uidna.h>

namespace skiff::detail {
namespace {

struct UidnaClose {
    void operator()(UIDNA* idna) const noexcept { uidna_close(idna); }
};

// The processor is immutable once opened and ICU documents it as usable from several threads.
const UIDNA* processor() {
    static const std::unique_ptr<UIDNA, UidnaClose> idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* opened = uidna_openUTS46(
            UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
        return std::unique_ptr<UIDNA, UidnaClose>(U_SUCCESS(status) ? opened : nullptr);
    }();
    return idna.get();
}

// ICU reports hyphen placement and DNS length problems as errors; the URL Standard runs ToASCII
// with CheckHyphens and VerifyDnsLength off, so these do not fail a host.
constexpr std::uint32_t ignored_errors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool has_ace_label(std::string_view domain) noexcept {
    std::size_t start = 0;
    while (start <= domain.size()) {
        std::size_t dot = domain.find('.', start);
        std::string_view label =
            domain.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' &&
            label[2] == '-' && label[3] == '-')
            return true;
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return false;
}

} // namespace

Result<std::string> domain_to_ascii(std::string_view domain) {
    std::string result;
    // For ASCII input without an ACE label, ToASCII only lowercases.
    if (is_ascii(domain) && !has_ace_label(domain)) {
        result.assign(domain);
        ascii_lowercase(result);
    } else {
        const UIDNA* idna = processor();
        if (idna == nullptr)
            return fail("invalid URL: the IDNA processor is unavailable");
        result.resize(domain.size() * 4 + 64);
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode status = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            std::int32_t length =
                uidna_nameToASCII_UTF8(idna, domain.data(), std::int32_t(domain.size()),
                                       result.data(), std::int32_t(result.size()), &info, &status);
            if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
                result.resize(std::size_t(length));
                continue;
            }
            if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0)
                return fail("invalid URL: the host is not a valid domain");
            result.resize(std::size_t(length));
            break;
        }
    }
    if (result.empty())
        return fail("invalid URL: the host is empty");
    return result;
}

} // namespace skiff::detail
