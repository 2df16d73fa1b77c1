/*
 * Turns the host part of a URL into its serialised form, choosing a path by the input. A bracketed
 * input is parsed into eight 16-bit pieces and written back in compressed hex. An opaque host is
 * checked for forbidden code points and percent-encoded. Any other host goes through
 * percent_decode, a UTF-8 check and domain_to_ascii, and is then checked for forbidden domain code
 * points. If its last label looks numeric, it is reparsed as IPv4 and written in dotted decimal.
 * The helpers share no state, and each failure comes back as a Result error with a message.
 */
#include "url/host.hpp"

#include "skiff/url.hpp"
#include "url/encoding.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace skiff::detail {
namespace {

// The explicit length is needed because the literal starts with a NUL; building the view from the
// bare pointer would give an empty set.
constexpr std::string_view forbidden_host_code_points{"\0\t\n\r #/:<>?@[\\]^|", 18};

bool is_forbidden_host_code_point(char c) noexcept {
    return forbidden_host_code_points.find(c) != std::string_view::npos;
}

// Extends the host set with every C0 control, '%' and DEL; bytes 0x80 and above are not forbidden
// here.
bool is_forbidden_domain_code_point(char c) noexcept {
    auto byte = static_cast<unsigned char>(c);
    return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// The IPv4 number parser; nullopt on failure. Values past 2^32 saturate, which every caller
// rejects as too large.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
    if (input.empty())
        return std::nullopt;
    // A "0x" or "0X" prefix selects hex, and a leading '0' on two or more characters selects
    // octal; "0" alone stays decimal. "0x" alone leaves an empty input, and the loop then returns
    // 0.
    unsigned radix = 10;
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        unsigned digit;
        if (radix == 16 && is_ascii_hex_digit(c))
            digit = unsigned(hex_value(c));
        else if (radix == 10 && is_ascii_digit(c))
            digit = unsigned(c - '0');
        else if (radix == 8 && c >= '0' && c <= '7')
            digit = unsigned(c - '0');
        else
            return std::nullopt;
        // Saturating at 2^32 + 1 keeps the 64-bit value from overflowing on long inputs while
        // still exceeding every accepted range: "99999999999" ends as 2^32 + 1.
        value = value * radix + digit;
        if (value > (std::uint64_t(1) << 32))
            value = (std::uint64_t(1) << 32) + 1;
    }
    return value;
}

// Splits on every dot and keeps empty parts, so "a..b." gives "a", "", "b", "". An empty input
// gives one empty part, so the result is never empty and back() is safe for callers.
std::vector<std::string_view> split_on_dots(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = input.find('.', start);
        if (dot == std::string_view::npos) {
            parts.push_back(input.substr(start));
            return parts;
        }
        parts.push_back(input.substr(start, dot - start));
        start = dot + 1;
    }
}

// Decides whether a host must be parsed as IPv4. One trailing empty label from a final dot is
// dropped. The remaining last label counts if it is all ASCII digits or parses as an IPv4 number,
// so "foo.0x" and "example.07" count, while "." and "foo" do not.
bool ends_in_a_number(std::string_view input) {
    std::vector<std::string_view> parts = split_on_dots(input);
    if (parts.back().empty()) {
        if (parts.size() == 1)
            return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    // The digits-only check catches labels like "09", which the octal parser rejects, so such
    // hosts go to parse_ipv4 and fail there instead of passing as domains.
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos)
        return true;
    return parse_ipv4_number(last).has_value();
}

std::string serialize_ipv4(std::uint32_t address) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((address >> shift) & 0xFF);
        if (shift != 0)
            out += '.';
    }
    return out;
}

Result<std::string> parse_ipv4(std::string_view input) {
    std::vector<std::string_view> parts = split_on_dots(input);
    // A single trailing dot is allowed, so "1.2.3.4." parses as four parts; a lone empty part is
    // kept and then fails as not a number.
    if (parts.back().empty() && parts.size() > 1)
        parts.pop_back();
    if (parts.size() > 4)
        return fail("invalid URL: an IPv4 address has more than four parts");
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        std::optional<std::uint64_t> number = parse_ipv4_number(part);
        if (!number)
            return fail("invalid URL: an IPv4 address part is not a number");
        numbers.push_back(*number);
    }
    // Every part but the last must fit in one byte.
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255)
            return fail("invalid URL: an IPv4 address part is out of range");
    }
    if (numbers.back() >= (std::uint64_t(1) << (8 * (5 - numbers.size()))))
        return fail("invalid URL: an IPv4 address is out of range");
    std::uint64_t ipv4 = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        ipv4 += numbers[i] << (8 * (3 - i));
    // The range checks above keep the sum below 2^32, so the narrowing loses no bits.
    return serialize_ipv4(std::uint32_t(ipv4));
}

// Reads pieces of up to four hex digits separated by ':'. compress records the piece index where a
// single '::' falls, and an optional dotted IPv4 tail fills the last two pieces.
Result<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
    std::array<std::uint16_t, 8> address{};
    std::size_t piece_index = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    auto c = [&]() -> char { return p < input.size() ? input[p] : '\0'; };
    auto at_end = [&] { return p >= input.size(); };
    auto invalid = [] { return fail("invalid URL: the IPv6 address is not valid"); };

    // A leading ':' is valid only as part of '::'. It is consumed whole and leaves compress at
    // piece index 1.
    if (c() == ':') {
        if (p + 1 >= input.size() || input[p + 1] != ':')
            return invalid();
        p += 2;
        compress = ++piece_index;
    }
    while (!at_end()) {
        if (piece_index == 8)
            return invalid();
        // A ':' here is the second of a '::', since the first was consumed after the previous
        // piece; only one '::' is allowed.
        if (c() == ':') {
            if (compress)
                return invalid();
            ++p;
            compress = ++piece_index;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && !at_end() && is_ascii_hex_digit(c())) {
            value = value * 16 + unsigned(hex_value(c()));
            ++p;
            ++length;
        }
        // A '.' after hex digits means they began an IPv4 tail, so the pointer rewinds to reread
        // them as decimal.
        if (c() == '.' && !at_end()) {
            if (length == 0)
                return invalid();
            p -= length;
            // The tail needs two free pieces, so it can start no later than piece index 6.
            if (piece_index > 6)
                return invalid();
            int numbers_seen = 0;
            while (!at_end()) {
                std::optional<unsigned> ipv4_piece;
                if (numbers_seen > 0) {
                    if (c() == '.' && numbers_seen < 4)
                        ++p;
                    else
                        return invalid();
                }
                if (at_end() || !is_ascii_digit(c()))
                    return invalid();
                while (!at_end() && is_ascii_digit(c())) {
                    unsigned number = unsigned(c() - '0');
                    // Leading zeros are rejected: once a part is 0, any further digit fails, so
                    // "01" is invalid but "0" is fine.
                    if (!ipv4_piece)
                        ipv4_piece = number;
                    else if (*ipv4_piece == 0)
                        return invalid();
                    else
                        ipv4_piece = *ipv4_piece * 10 + number;
                    if (*ipv4_piece > 255)
                        return invalid();
                    ++p;
                }
                address[piece_index] = std::uint16_t(address[piece_index] * 0x100 + *ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4)
                    ++piece_index;
            }
            if (numbers_seen != 4)
                return invalid();
            break;
        }
        // A ':' after a piece must be followed by more input, so a lone trailing ':' fails. In
        // "1::" the second ':' is then handled as compress on the next pass.
        if (c() == ':' && !at_end()) {
            ++p;
            if (at_end())
                return invalid();
        } else if (!at_end()) {
            return invalid();
        }
        address[piece_index] = std::uint16_t(value);
        ++piece_index;
    }
    // Pieces written after the compress point move to the end of the array, last first. For "1::2"
    // the parse leaves 1,0,2,0,0,0,0,0 with compress 2, and one swap gives 1,0,0,0,0,0,0,2.
    if (compress) {
        std::size_t swaps = piece_index - *compress;
        piece_index = 7;
        while (piece_index != 0 && swaps > 0) {
            std::swap(address[piece_index], address[*compress + swaps - 1]);
            --piece_index;
            --swaps;
        }
    } else if (piece_index != 8) {
        return invalid();
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // The first longest run of zero pieces, if longer than one, is compressed.
    std::optional<std::size_t> compress;
    // Starting best_length at 1 means a single zero piece is never compressed. Ties keep the first
    // run, because only a strictly longer run replaces it.
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0)
            ++j;
        if (j - i > best_length) {
            best_length = j - i;
            compress = i;
        }
        i = j;
    }
    std::string out = "[";
    // ignore0 skips the rest of the compressed run. The compressed piece writes "::" at index 0
    // and ":" elsewhere, since the previous piece already wrote its own ':'. So 1,0,0,0,0,0,0,2
    // gives "[1::2]" and 1,0,0,0,0,0,0,0 gives "[1::]".
    bool ignore0 = false;
    constexpr char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0)
            continue;
        ignore0 = false;
        if (compress == i) {
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        std::uint16_t piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            unsigned nibble = (piece >> shift) & 0xF;
            // Leading zero nibbles are dropped, but the last nibble is always written, so a zero
            // piece prints "0" and 0x00ab prints "ab".
            if (nibble != 0 || started || shift == 0) {
                out += digits[nibble];
                started = true;
            }
        }
        if (i != 7)
            out += ':';
    }
    out += ']';
    return out;
}

// Opaque hosts are neither decoded nor lowercased. After the forbidden-code-point check, they are
// percent-encoded with the c0_control set, which per its declaration covers every byte of a
// non-ASCII code point.
Result<std::string> parse_opaque_host(std::string_view input) {
    for (char c : input) {
        if (is_forbidden_host_code_point(c))
            return fail("invalid URL: the host contains a forbidden code point");
    }
    std::string out;
    append_utf8_percent_encoded(out, input, EncodeSet::c0_control);
    return out;
}

} // namespace

Result<std::string> parse_host(std::string_view input, bool is_opaque) {
    if (!input.empty() && input.front() == '[') {
        // The size check rejects a lone "[", whose front and back are the same bracket.
        if (input.back() != ']' || input.size() < 2)
            return fail("invalid URL: the IPv6 address is not closed");
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address)
            return std::unexpected(std::move(address.error()));
        return serialize_ipv6(*address);
    }
    // Opaque hosts skip percent-decoding, so "%41" stays as written.
    if (is_opaque)
        return parse_opaque_host(input);
    std::string bytes = percent_decode(input);
    // Ill-formed UTF-8 would decode to U+FFFD, which domain to ASCII always rejects.
    if (!is_valid_utf8(bytes))
        return fail("invalid URL: the host is not valid UTF-8");
    auto ascii = domain_to_ascii(bytes);
    if (!ascii)
        return ascii;
    // Checked after decoding and ToASCII, since decoding can produce forbidden bytes; "a%2Fb"
    // decodes to "a/b", which the ASCII path of domain_to_ascii only lowercases.
    for (char c : *ascii) {
        if (is_forbidden_domain_code_point(c))
            return fail("invalid URL: the host contains a forbidden code point");
    }
    if (ends_in_a_number(*ascii))
        return parse_ipv4(*ascii);
    return ascii;
}

} // namespace skiff::detail
