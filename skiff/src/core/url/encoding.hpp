#pragma once

// UTF-8 and percent-encoding helpers of the URL Standard, shared by the URL parser and the URL
// pattern matcher.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skiff::detail {

// The URL Standard's percent-encode sets. Each contains every code point above U+007E; for ASCII
// they nest: c0_control < fragment, c0_control < query < special_query, query < path < userinfo
// < component < form.
enum class EncodeSet : std::uint8_t {
    c0_control,
    fragment,
    query,
    special_query,
    path,
    userinfo,
    component,
    form,
};

bool in_encode_set(unsigned char byte, EncodeSet set) noexcept;
void append_percent_encoded_byte(std::string& out, unsigned char byte);
// Appends UTF-8 `input`, percent-encoding every byte of a non-ASCII code point and every ASCII
// code point of `set`. Byte-wise, this is the standard's "UTF-8 percent-encode".
void append_utf8_percent_encoded(std::string& out, std::string_view input, EncodeSet set);

constexpr bool is_ascii_alpha(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_ascii_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}
constexpr bool is_ascii_alphanumeric(char c) noexcept {
    return is_ascii_alpha(c) || is_ascii_digit(c);
}
constexpr bool is_ascii_hex_digit(char c) noexcept {
    return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr int hex_value(char c) noexcept {
    if (is_ascii_digit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}
constexpr char ascii_lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}
void ascii_lowercase(std::string& s) noexcept;
bool is_ascii(std::string_view s) noexcept;

// One code point of valid UTF-8 at `at`: its value and its length in bytes.
struct CodePoint {
    char32_t value;
    std::size_t length;
};
CodePoint decode_utf8_at(std::string_view valid_utf8, std::size_t at) noexcept;
void append_utf8(std::string& out, char32_t code_point);
bool is_valid_utf8(std::string_view bytes) noexcept;

} // namespace skiff::detail
