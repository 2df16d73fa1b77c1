/*
 * Checks that the compiled-in default window icon equals the 32x32 application PNG as GdkPixbuf
 * decodes it at test time, packed as RGBA, and that every call returns a view of the same pixel
 * storage.
 */
#include "default_icon.hpp"

#include <cstdint>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Deleter that drops the GObject reference, so unique_ptr can own GdkPixbuf objects.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// The icon file decoded at test time by GdkPixbuf, independently of the build-time decoder.
std::vector<std::uint8_t> decode_with_pixbuf(const char* file, int& width, int& height) {
    GError* error = nullptr;
    std::unique_ptr<GdkPixbuf, GObjectUnref> loaded(gdk_pixbuf_new_from_file(file, &error));
    if (!loaded) {
        ADD_FAILURE() << "cannot load " << file << ": " << (error ? error->message : "?");
        g_clear_error(&error);
        return {};
    }
    // With substitute false, add_alpha keeps an existing alpha channel or adds an opaque one, so
    // every pixel ends up as four bytes.
    std::unique_ptr<GdkPixbuf, GObjectUnref> rgba(
        gdk_pixbuf_add_alpha(loaded.get(), false, 0, 0, 0));
    width = gdk_pixbuf_get_width(rgba.get());
    height = gdk_pixbuf_get_height(rgba.get());
    const int stride = gdk_pixbuf_get_rowstride(rgba.get());
    const guint8* pixels = gdk_pixbuf_read_pixels(rgba.get());
    // Rows may be padded out to the rowstride; copying only width * 4 bytes per row packs them,
    // for example 32 rows of 128 bytes.
    std::vector<std::uint8_t> out;
    for (int row = 0; row < height; ++row)
        out.insert(out.end(), pixels + row * stride, pixels + row * stride + width * 4);
    return out;
}

TEST(DefaultWindowIcon, IsThe32PixelApplicationIconDecoded) {
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> expected =
        decode_with_pixbuf(VANTORRA_REPO_DIR "/native/icons/32x32.png", width, height);
    ASSERT_EQ(width, 32);
    ASSERT_EQ(height, 32);

    const skiff::ImageView icon = vantorra::default_window_icon();
    EXPECT_EQ(icon.width, 32u);
    EXPECT_EQ(icon.height, 32u);
    // 4096 is 32 by 32 pixels at 4 bytes each.
    ASSERT_EQ(icon.rgba.size(), 4096u);
    EXPECT_EQ(std::vector<std::uint8_t>(icon.rgba.begin(), icon.rgba.end()), expected);
}

TEST(DefaultWindowIcon, RefersToTheSameCompiledInPixelsEveryTime) {
    // Equal data pointers mean both calls view one storage rather than a fresh buffer each.
    EXPECT_EQ(vantorra::default_window_icon().rgba.data(),
              vantorra::default_window_icon().rgba.data());
}

} // namespace
