/*
 * Percent-encoding and UTF-8 helpers for URL handling. A 128-entry bit table built at compile time
 * records which ASCII bytes each encode set escapes; every byte at or above 0x80 is escaped in
 * every set. `next_sequence` measures one UTF-8 sequence, or one ill-formed run, and drives both
 * `is_valid_utf8` and `to_valid_utf8`. `percent_decode` turns %XX escapes back into raw bytes
 * without checking the result.
 */
#include "url/encoding.hpp"

#include "skiff/url.hpp"

#include <array>

namespace skiff::detail {
namespace {

// Bit n of entry c is set when ASCII code point c belongs to EncodeSet n.
constexpr std::array<std::uint8_t, 128> make_encode_table() {
    // The sets nest: query is inside path, path is inside userinfo, userinfo is inside component,
    // and component is inside form. Fragment and special_query are built on their own.
    std::array<std::uint8_t, 128> table{};
    auto add = [&table](EncodeSet set, std::string_view chars) {
        for (char c : chars)
            table[static_cast<unsigned char>(c)] |= std::uint8_t(1u << unsigned(set));
    };
    // Control bytes and DEL are escaped in every set numbered up to form.
    for (unsigned c = 0; c < 128; ++c) {
        if (c < 0x20 || c == 0x7F) {
            for (unsigned set = 0; set <= unsigned(EncodeSet::form); ++set)
                table[c] |= std::uint8_t(1u << set);
        }
    }
    add(EncodeSet::fragment, " \"<>`");
    constexpr std::string_view query = " \"#<>";
    constexpr std::string_view path = "?^`{}";
    constexpr std::string_view userinfo = "/:;=@[\\]|";
    constexpr std::string_view component = "$%&+,";
    constexpr std::string_view form = "!'()~";
    // special_query is the query set plus the apostrophe.
    add(EncodeSet::query, query);
    add(EncodeSet::special_query, query);
    add(EncodeSet::special_query, "'");
    // '?' is therefore escaped in path, userinfo, component and form, but not in query.
    for (EncodeSet set :
         {EncodeSet::path, EncodeSet::userinfo, EncodeSet::component, EncodeSet::form}) {
        add(set, query);
        add(set, path);
    }
    // '/' joins userinfo and the sets above it, so it is escaped in a component but left as is in
    // a path.
    for (EncodeSet set : {EncodeSet::userinfo, EncodeSet::component, EncodeSet::form})
        add(set, userinfo);
    for (EncodeSet set : {EncodeSet::component, EncodeSet::form})
        add(set, component);
    add(EncodeSet::form, form);
    return table;
}

// Built at compile time, so lookups never run the builder.
constexpr auto encode_table = make_encode_table();

} // namespace

// Non-ASCII bytes are escaped in every set; for ASCII the answer is bit `set` of the table entry.
bool in_encode_set(unsigned char byte, EncodeSet set) noexcept {
    if (byte >= 0x80)
        return true;
    return (encode_table[byte] >> unsigned(set)) & 1u;
}

// Upper-case hex, so 0xE9 becomes "%E9".
void append_percent_encoded_byte(std::string& out, unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[byte >> 4];
    out += digits[byte & 0xF];
}

// Works byte by byte, so "é" (C3 A9) becomes "%C3%A9" and each byte of a multi-byte character is
// escaped on its own.
void append_utf8_percent_encoded(std::string& out, std::string_view input, EncodeSet set) {
    for (char c : input) {
        auto byte = static_cast<unsigned char>(c);
        if (in_encode_set(byte, set))
            append_percent_encoded_byte(out, byte);
        else
            out += c;
    }
}

void ascii_lowercase(std::string& s) noexcept {
    for (char& c : s)
        c = ascii_lower(c);
}

bool is_ascii(std::string_view s) noexcept {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Reads the length from the lead byte and does not check the continuation bytes, so it expects
// text already known to be valid. C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, length 2.
CodePoint decode_utf8_at(std::string_view s, std::size_t at) noexcept {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    if (lead < 0xE0)
        return {char32_t((lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu)), 2};
    if (lead < 0xF0)
        return {char32_t((lead & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu)), 3};
    return {char32_t((lead & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 |
                     (byte(3) & 0x3Fu)),
            4};
}

// The inverse of `decode_utf8_at`: 0xE9 gives C3 A9, and code points from 0x10000 up take four
// bytes.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

namespace {

// The Encoding Standard's UTF-8 decoder, reporting how far one code point or one maximal
// ill-formed subpart reaches. Returns the length and whether it was well formed.
std::pair<std::size_t, bool> next_sequence(std::string_view s, std::size_t at) noexcept {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = b(at);
    if (lead < 0x80)
        return {1, true};
    std::size_t needed;
    unsigned char lower = 0x80, upper = 0xBF;
    // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF are never valid and count as a one-byte error
    // below.
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        // Narrowed bounds for the second byte refuse overlong forms after E0 and F0, surrogates
        // after ED, and code points above 0x10FFFF after F4.
        if (lead == 0xE0)
            lower = 0xA0;
        if (lead == 0xED)
            upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0)
            lower = 0x90;
        if (lead == 0xF4)
            upper = 0x8F;
    } else {
        return {1, false};
    }
    // Only the first continuation byte has the narrowed range; later ones take any value from 0x80
    // to 0xBF.
    std::size_t seen = 0;
    while (seen < needed) {
        std::size_t i = at + 1 + seen;
        // Stops at the first unfitting byte without consuming it. E2 82 followed by 'A' gives
        // length 2 and not valid, so 'A' is read next.
        if (i >= s.size() || b(i) < lower || b(i) > upper)
            return {1 + seen, false};
        lower = 0x80;
        upper = 0xBF;
        ++seen;
    }
    return {1 + needed, true};
}

} // namespace

// Empty input is valid.
bool is_valid_utf8(std::string_view bytes) noexcept {
    for (std::size_t i = 0; i < bytes.size();) {
        auto [length, ok] = next_sequence(bytes, i);
        if (!ok)
            return false;
        i += length;
    }
    return true;
}

} // namespace skiff::detail

namespace skiff {

// Each maximal ill-formed run becomes one U+FFFD, so E2 82 41 becomes EF BF BD 41; well-formed
// sequences are copied unchanged.
std::string to_valid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        auto [length, ok] = detail::next_sequence(bytes, i);
        if (ok)
            out.append(bytes.substr(i, length));
        else
            out += "\xEF\xBF\xBD";
        i += length;
    }
    return out;
}

// Decodes only a '%' followed by two hex digits; "%4G" and a trailing "%4" are copied literally,
// and '+' stays '+'. The output may not be valid UTF-8.
std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        char c = input[i];
        // The bound check comes first, so the two digits are only read when both exist.
        if (c == '%' && i + 2 < input.size() && detail::is_ascii_hex_digit(input[i + 1]) &&
            detail::is_ascii_hex_digit(input[i + 2])) {
            out += char(detail::hex_value(input[i + 1]) * 16 + detail::hex_value(input[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace skiff
