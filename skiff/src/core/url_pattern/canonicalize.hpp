#pragma once

// The URL Pattern standard's encoding callbacks: each runs a piece of one component through the
// URL parser the way that component would be parsed, and fails where the parser would.

#include "skiff/error.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace skiff::detail {

Result<std::string> canonicalize_protocol(std::string_view value);
Result<std::string> canonicalize_username(std::string_view value);
Result<std::string> canonicalize_password(std::string_view value);
Result<std::string> canonicalize_hostname(std::string_view value);
Result<std::string> canonicalize_ipv6_hostname(std::string_view value);
Result<std::string> canonicalize_port(std::string_view value);
Result<std::string> canonicalize_port_for_protocol(std::string_view value,
                                                   std::optional<std::string_view> protocol);
Result<std::string> canonicalize_pathname(std::string_view value);
Result<std::string> canonicalize_opaque_pathname(std::string_view value);
Result<std::string> canonicalize_search(std::string_view value);
Result<std::string> canonicalize_hash(std::string_view value);

} // namespace skiff::detail
