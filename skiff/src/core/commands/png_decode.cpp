/*
 * Decodes PNG bytes into 8-bit RGBA with libpng's simplified API. It checks the signature and the
 * claimed pixel count before allocating the output buffer.
 */
#include "png_decode.hpp"

#include <fmt/core.h>
#include <memory>
#include <png.h>

namespace skiff::detail::commands {
namespace {

struct PngImageFree {
    void operator()(png_image* image) const { png_image_free(image); }
};

} // namespace

Result<Image> decode_png(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t signature_size = 8;
    if (bytes.size() < signature_size || png_sig_cmp(bytes.data(), 0, signature_size) != 0)
        return fail("the image is not a PNG image: only PNG images can be decoded");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // The guard frees libpng's read state on every return, including the error returns after
    // begin_read.
    std::unique_ptr<png_image, PngImageFree> guard(&image);
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return fail(fmt::format("the PNG image cannot be read: {}", image.message));
    // Widening to 64 bits keeps the product of two 32-bit sides from wrapping before it is
    // compared.
    if (std::uint64_t{image.width} * image.height > max_image_pixels)
        return fail(
            fmt::format("the PNG image is too large: {} x {} pixels", image.width, image.height));
    // Asking for RGBA makes libpng convert palette, grey and 16-bit images to four 8-bit channels
    // per pixel.
    image.format = PNG_FORMAT_RGBA;
    Image decoded{std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image)), image.width, image.height};
    // A row stride of 0 tells libpng the rows are packed at width times 4 bytes.
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr))
        return fail(fmt::format("the PNG image cannot be read: {}", image.message));
    return decoded;
}

} // namespace skiff::detail::commands
