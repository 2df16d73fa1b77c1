#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantorra {

// Decodes exactly one complete Brotli stream; nothing for a damaged, truncated or over-long input.
std::optional<std::vector<std::uint8_t>> brotli_decode(std::span<const std::uint8_t> stream);

} // namespace vantorra
