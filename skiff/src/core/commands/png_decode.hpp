#pragma once

#include "skiff/error.hpp"
#include "skiff/image.hpp"

#include <cstdint>
#include <span>

namespace skiff::detail::commands {

// Larger images are refused before their pixels are allocated (a small file may claim a huge
// size).
inline constexpr std::uint64_t max_image_pixels = 4096 * 4096;

// Decodes a PNG file's bytes into 8-bit RGBA; any other format is an error.
Result<Image> decode_png(std::span<const std::uint8_t> bytes);

} // namespace skiff::detail::commands
