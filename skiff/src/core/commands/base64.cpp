/*
 * Encodes bytes as padded base64. The output is sized up front and filled with '='. Each full
 * three-byte group becomes four characters, and a tail of one or two bytes writes two or three
 * characters, leaving the rest as padding.
 */
#include "base64.hpp"

namespace skiff::detail::commands {

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group =
            std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        *out++ = alphabet[group >> 18];
        *out++ = alphabet[(group >> 12) & 63];
        *out++ = alphabet[(group >> 6) & 63];
        *out++ = alphabet[group & 63];
    }
    // For example, 4 bytes give (4+2)/3*4 = 8 characters: one full group, then left is 1, which
    // writes two characters, and the last two stay '='.
    if (const std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (left == 2)
            group |= std::uint32_t{bytes[i + 1]} << 8;
        *out++ = alphabet[group >> 18];
        *out++ = alphabet[(group >> 12) & 63];
        if (left == 2)
            *out++ = alphabet[(group >> 6) & 63];
    }
    return text;
}

} // namespace skiff::detail::commands
