/*
 * Tests the image commands and the per-window resource table behind them. Images are made from raw
 * RGBA bytes or decoded from PNG bytes or a file, and each call answers a resource id. Later calls
 * read pixels and size back through that id, with pixels answered as base64 text and large images
 * only in bounded parts. encode_png builds real PNG input with libpng, and the resource tests
 * check the per-window limit, ownership, type checks, and that closed ids are neither found nor
 * reused.
 */
#include "core/commands/base64.hpp"
#include "page_api.hpp"

#include <filesystem>
#include <fmt/core.h>
#include <fstream>
#include <png.h>
#include <zlib.h>

namespace skiff {
namespace {

using testing::PageApi;

// Two RGBA pixels of 4 bytes each, width 2 and height 1: 8 bytes in all, which base64 turns into
// 12 characters ending in one '='.
const std::vector<std::uint8_t> two_by_one = {255, 0, 0, 255, 0, 0, 255, 128};
// Pixels reach the page as base64 text.
const Json two_by_one_answer = "/wAA/wAA/4A=";

// Uses libpng's simplified write API twice. The first call, with a null buffer, only reports the
// needed size; the second writes into a buffer of that size, and the resize trims to what was
// written. A row stride of 0 lets libpng derive the stride from width and format.
std::vector<std::uint8_t> encode_png(const std::vector<std::uint8_t>& rgba, std::uint32_t width,
                                     std::uint32_t height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
    bytes.resize(size);
    return bytes;
}

TEST(Images, NewKeepsThePixelsAndTheSize) {
    PageApi api;
    auto rid = api.ok("plugin:image|new", {{"rgba", two_by_one}, {"width", 2}, {"height", 1}});
    EXPECT_EQ(api.ok("plugin:image|rgba", {{"rid", rid}}), two_by_one_answer);
    EXPECT_EQ(api.ok("plugin:image|size", {{"rid", rid}}), (Json{{"width", 2}, {"height", 1}}));
}

// The standard base64 test vectors: each step adds one input byte, giving two '=' after one
// leftover byte and one '=' after two.
TEST(Base64, EncodesTheRfcVectors) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [bytes, text] : cases)
        EXPECT_EQ(detail::commands::base64_encode(
                      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())),
                  text);
    // These three bytes split into 6-bit groups of 62, 63, 62, 63, so the output uses only '+' and
    // '/'. This checks the standard alphabet rather than the URL-safe one.
    const std::vector<std::uint8_t> high = {0xFB, 0xFF, 0xBF};
    EXPECT_EQ(detail::commands::base64_encode(high), "+/+/");
}

TEST(Images, PixelsComeInPartsThatStayInsideTheImage) {
    PageApi api;
    // Offsets and lengths count bytes of the 8-byte RGBA buffer, not pixels, so offset 4 without a
    // length reads the last 4 bytes.
    auto rid = api.ok("plugin:image|new", {{"rgba", two_by_one}, {"width", 2}, {"height", 1}});
    // ff 00 00 ff | 00 00 ff 80
    EXPECT_EQ(api.ok("plugin:image|rgba", {{"rid", rid}, {"offset", 4}}), "AAD/gA==");
    // Offset 2 with length 3 takes bytes 2 to 4, which encode to four characters without padding.
    EXPECT_EQ(api.ok("plugin:image|rgba", {{"rid", rid}, {"offset", 2}, {"length", 3}}), "AP8A");
    // An offset equal to the size is allowed and yields an empty string; one past it is refused
    // below.
    EXPECT_EQ(api.ok("plugin:image|rgba", {{"rid", rid}, {"offset", 8}}), "");
    struct Case {
        Json args;
        std::string_view cause;
    };
    // Each case gets the rid in the loop. The cause strings show the bounds: offset at most 8,
    // offset plus length at most 8, and both non-negative integers.
    const Case cases[] = {
        {{{"offset", 9}}, "the image has 8 bytes"},
        {{{"offset", 4}, {"length", 5}}, "5 bytes from 4 pass the image's 8 bytes"},
        {{{"offset", -1}}, "expected a non-negative integer"},
        {{{"length", "all"}}, "expected a non-negative integer"},
    };
    for (auto c : cases) {
        c.args["rid"] = rid;
        EXPECT_NE(api.error("plugin:image|rgba", c.args).find(c.cause), std::string::npos)
            << c.args.dump();
    }
}

// A big answer would hold the event loop while it is handed over: big images go in parts.
TEST(Images, ABigImageIsAnsweredOnlyInParts) {
    PageApi api;
    // 512 x 512 x 4 = 1,048,576 bytes.
    const std::uint32_t side = 512; // 1 MiB of pixels
    const std::vector<std::uint8_t> row(side * 4, 7);
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < side; ++y)
        rgba.insert(rgba.end(), row.begin(), row.end());
    auto rid = api.ok("plugin:image|from_bytes", {{"bytes", encode_png(rgba, side, side)}});
    // Without a length, the whole 1 MiB would be answered at once, so it is refused. 256 KiB + 1
    // is refused too, so a part may hold at most 256 KiB.
    EXPECT_NE(api.error("plugin:image|rgba", {{"rid", rid}}).find("in parts"), std::string::npos);
    EXPECT_NE(
        api.error("plugin:image|rgba", {{"rid", rid}, {"length", 256 * 1024 + 1}}).find("in parts"),
        std::string::npos);
    // The last quarter, from 786,432 to 1,048,576, ends exactly at the image's end.
    auto part =
        api.ok("plugin:image|rgba", {{"rid", rid}, {"offset", 768 * 1024}, {"length", 256 * 1024}});
    // Base64 length is ceil(n/3)*4: 262,144 bytes round up to 87,382 groups, or 349,528
    // characters. Every byte is 7, so the first three encode to "BwcH".
    EXPECT_EQ(part.get<std::string>().size(), (256 * 1024 + 2) / 3 * 4);
    EXPECT_EQ(part.get<std::string>().substr(0, 4), "BwcH");
}

TEST(Images, PixelsMustMatchTheSize) {
    PageApi api;
    struct Case {
        Json args;
        std::string_view cause;
    };
    // Cases: 8 bytes for a 1 x 1 image that needs 4, a zero width, a value over 255, and a string
    // instead of an array of bytes.
    const Case cases[] = {
        {{{"rgba", two_by_one}, {"width", 1}, {"height", 1}},
         "8 bytes for a 1 x 1 image, expected 4"},
        {{{"rgba", two_by_one}, {"width", 0}, {"height", 1}}, "expected a size from 1 to 65535"},
        {{{"rgba", {1, 2, 300, 4}}, {"width", 1}, {"height", 1}}, "expected an array of bytes"},
        {{{"rgba", "AAAA"}, {"width", 1}, {"height", 1}}, "expected an array of bytes"},
    };
    for (const auto& c : cases)
        EXPECT_NE(api.error("plugin:image|new", c.args).find(c.cause), std::string::npos)
            << c.args.dump();
}

TEST(Images, DecodePngFromBytesAndFromAFile) {
    PageApi api;
    auto png = encode_png(two_by_one, 2, 1);
    auto from_bytes = api.ok("plugin:image|from_bytes", {{"bytes", png}});
    EXPECT_EQ(api.ok("plugin:image|rgba", {{"rid", from_bytes}}), two_by_one_answer);

    // Writes the PNG under gtest's temp dir, so from_path reads a real absolute path.
    auto path = std::filesystem::path(::testing::TempDir()) / "skiff-image-test.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    auto from_path = api.ok("plugin:image|from_path", {{"path", path.string()}});
    EXPECT_EQ(api.ok("plugin:image|size", {{"rid", from_path}}),
              (Json{{"width", 2}, {"height", 1}}));
}

TEST(Images, OnlyReadablePngIsDecoded) {
    PageApi api;
    auto png = encode_png(two_by_one, 2, 1);
    // The first 20 bytes keep the signature but cut off the header, so the input is taken as PNG
    // and then fails to decode, rather than being refused as non-PNG.
    auto cut = std::vector<std::uint8_t>(png.begin(), png.begin() + 20);
    // A header that does not start with the PNG signature is refused with "only PNG".
    const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'};
    EXPECT_NE(api.error("plugin:image|from_bytes", {{"bytes", jpeg}}).find("only PNG"),
              std::string::npos);
    EXPECT_NE(api.error("plugin:image|from_bytes", {{"bytes", cut}}).find("cannot be read"),
              std::string::npos);
    // from_path needs an absolute path; a missing absolute file gives an error naming that path.
    EXPECT_NE(api.error("plugin:image|from_path", {{"path", "relative.png"}}).find("absolute"),
              std::string::npos);
    EXPECT_NE(api.error("plugin:image|from_path", {{"path", "/nonexistent/a.png"}})
                  .find("cannot read `/nonexistent/a.png`"),
              std::string::npos);
}

// A few bytes may claim a huge image; it is refused before its pixels are allocated.
TEST(Images, AHugeClaimedSizeIsRefused) {
    PageApi api;
    auto png = encode_png(two_by_one, 2, 1);
    // The IHDR chunk's width and height, then its CRC, recomputed.
    const std::uint8_t huge[] = {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00};
    // In PNG layout, the 8-byte signature is followed by the IHDR chunk's 4-byte length at 8, its
    // type at 12 and its 13 data bytes from 16, with width and height first, big-endian.
    std::copy(std::begin(huge), std::end(huge), png.begin() + 16);
    // The CRC covers the chunk type and data, 4 + 13 = 17 bytes from offset 12, and is stored
    // big-endian right after them at 29. Without it, decoding would fail on the checksum instead
    // of the claimed size.
    auto crc = png_uint_32(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    EXPECT_NE(api.error("plugin:image|from_bytes", {{"bytes", png}}).find("too large"),
              std::string::npos);
}

TEST(Resources, APageThatKeepsMakingThemIsRefused) {
    PageApi api;
    const Json pixel{{"rgba", {1, 2, 3, 4}}, {"width", 1}, {"height", 1}};
    Json last;
    // 1024 images fill the window's resource table. The next request, image or tray, is refused,
    // and no tray is shown.
    for (int i = 0; i < 1024; ++i)
        last = api.ok("plugin:image|new", pixel);
    EXPECT_NE(api.error("plugin:image|new", pixel).find("close some first"), std::string::npos);
    EXPECT_NE(api.error("plugin:tray|new").find("close some first"), std::string::npos);
    EXPECT_TRUE(api.harness.trays().empty());
    // The limit is per window: "other" still gets a resource. Closing one resource in "main" frees
    // a place.
    api.ok("plugin:image|new", pixel, "other");
    api.ok("plugin:resources|close", {{"rid", last}});
    api.ok("plugin:image|new", pixel);
}

TEST(Resources, StaleForeignAndMistypedIdsAreErrors) {
    PageApi api;
    auto rid = api.ok("plugin:image|new", {{"rgba", two_by_one}, {"width", 2}, {"height", 1}});
    // menu|new answers [rid, id], and [0] takes the rid.
    auto menu = api.ok("plugin:menu|new", {{"kind", "Menu"}})[0];
    // Resources belong to the window that made them: "other" sees the id as unknown, for reading
    // and closing alike.
    EXPECT_EQ(api.error("plugin:image|size", {{"rid", rid}}, "other"),
              fmt::format("resource id {} not found", rid.get<int>()));
    EXPECT_EQ(api.error("plugin:resources|close", {{"rid", rid}}, "other"),
              fmt::format("resource id {} not found", rid.get<int>()));
    // A valid id of another type gives a type error, not a not-found error.
    EXPECT_EQ(api.error("plugin:image|size", {{"rid", menu}}),
              fmt::format("resource id {} is not an image", menu.get<int>()));
    api.ok("plugin:resources|close", {{"rid", rid}});
    EXPECT_EQ(api.error("plugin:image|size", {{"rid", rid}}),
              fmt::format("resource id {} not found", rid.get<int>()));
    EXPECT_EQ(api.error("plugin:resources|close", {{"rid", rid}}),
              fmt::format("resource id {} not found", rid.get<int>()));
    // Ids are not reused.
    auto next = api.ok("plugin:image|new", {{"rgba", two_by_one}, {"width", 2}, {"height", 1}});
    EXPECT_NE(next, rid);
}

} // namespace
} // namespace skiff
