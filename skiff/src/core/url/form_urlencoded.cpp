/*
 * Parses application/x-www-form-urlencoded input into name/value pairs. The input is split on
 * every '&' and empty sequences are skipped. Each sequence splits at its first '=', and both
 * halves have '+' turned into a space before going through percent_decode and to_valid_utf8.
 */
#include "skiff/url.hpp"

#include <algorithm>

namespace skiff::form_urlencoded {
namespace {

std::string decode(std::string_view raw) {
    std::string spaced(raw);
    std::replace(spaced.begin(), spaced.end(), '+', ' ');
    return to_valid_utf8(percent_decode(spaced));
}

} // namespace

std::vector<std::pair<std::string, std::string>> parse(std::string_view input) {
    std::vector<std::pair<std::string, std::string>> pairs;
    while (true) {
        std::size_t amp = input.find('&');
        std::string_view sequence = input.substr(0, amp);
        if (!sequence.empty()) {
            std::size_t eq = sequence.find('=');
            std::string_view name = sequence.substr(0, eq);
            // A sequence without '=' gets an empty value, so "a&b=c" gives ("a", "") and ("b",
            // "c").
            std::string_view value =
                eq == std::string_view::npos ? std::string_view{} : sequence.substr(eq + 1);
            pairs.emplace_back(decode(name), decode(value));
        }
        if (amp == std::string_view::npos)
            return pairs;
        input.remove_prefix(amp + 1);
    }
}

} // namespace skiff::form_urlencoded
