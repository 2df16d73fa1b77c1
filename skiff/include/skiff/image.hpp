#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace skiff {

// Pixels owned elsewhere (typically compiled in): 8-bit RGBA, rows top to bottom.
struct ImageView {
    std::span<const std::uint8_t> rgba;
    std::uint32_t width;
    std::uint32_t height;
};

// Pixels of its own, in the same layout as ImageView.
struct Image {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width;
    std::uint32_t height;

    static Image copy_of(ImageView view) {
        return Image{{view.rgba.begin(), view.rgba.end()}, view.width, view.height};
    }

    ImageView view() const { return ImageView{rgba, width, height}; }
};

} // namespace skiff
