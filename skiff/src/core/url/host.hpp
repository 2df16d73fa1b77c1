#pragma once

#include "skiff/error.hpp"

#include <string>
#include <string_view>

namespace skiff::detail {

// The host parser: returns the serialised host (a domain, an IPv4 address, "[IPv6 address]" or,
// when `is_opaque`, an opaque host).
Result<std::string> parse_host(std::string_view input, bool is_opaque);

// UTS #46 ToASCII with the URL Standard's options (non-transitional, CheckBidi, CheckJoiners, no
// CheckHyphens, no STD3 rules, no DNS length check). Fails on an empty result.
Result<std::string> domain_to_ascii(std::string_view domain);

} // namespace skiff::detail
