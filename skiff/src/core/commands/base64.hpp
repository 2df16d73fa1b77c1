#pragma once

// Bytes as base64 text (RFC 4648, with padding): how large binary answers reach pages, at four
// characters per three bytes rather than a JSON number per byte.

#include <cstdint>
#include <span>
#include <string>

namespace skiff::detail::commands {

std::string base64_encode(std::span<const std::uint8_t> bytes);

} // namespace skiff::detail::commands
