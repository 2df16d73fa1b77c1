#include "url_pattern/identifier.hpp"

#include <unicode/uchar.h>

namespace skiff::detail {

bool is_valid_name_code_point(char32_t code_point, bool first) noexcept {
    if (code_point == U'$' || code_point == U'_')
        return true;
    auto c = static_cast<UChar32>(code_point);
    if (first)
        return u_hasBinaryProperty(c, UCHAR_ID_START);
    // U+200C ZERO WIDTH NON-JOINER and U+200D ZERO WIDTH JOINER continue an identifier too.
    return code_point == 0x200C || code_point == 0x200D ||
           u_hasBinaryProperty(c, UCHAR_ID_CONTINUE);
}

} // namespace skiff::detail
