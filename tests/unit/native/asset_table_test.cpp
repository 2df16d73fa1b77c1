/*
 * Tests the embedded front-end asset table against the files under the repository's src directory.
 * Lookups through get must return each file's decompressed bytes exactly, and must miss any path
 * that is not an exact match. entries() must list the paths in the order of front_end_paths, with
 * stored bytes that differ from the source files. SingleEntryTable and hand-built AssetTableLayout
 * values hand chosen streams, slot arrays, seeds and CSP hash lists to an AssetTable. With them
 * the tests check damaged streams, empty slots and per-page hashes.
 */
#include "asset_table.hpp"

#include <cstdint>
#include <fstream>
#include <glib.h>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantorra::AssetTable;
using vantorra::AssetTableLayout;

// Expected paths in the order entries() yields them; the iteration test compares index by index,
// so reordering this array breaks it, and index 2 must stay /index.html for the damaged-stream
// test.
constexpr const char* front_end_paths[] = {"/assets/skiff.svg", "/assets/javascript.svg",
                                           "/index.html", "/styles.css", "/main.js"};

// Reads a source file as raw bytes from the repository checkout; an unopenable file records a
// non-fatal failure, and the comparison that uses the result then fails too instead of the test
// aborting here.
std::vector<std::uint8_t> source_file(const std::string& path) {
    std::ifstream in(VANTORRA_REPO_DIR "/src" + path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open src" << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds the CSP source expression for main.js: the SHA-256 of the file bytes, base64-encoded and
// wrapped as a quoted sha256- expression, which is what the table is expected to carry for the
// script.
std::string expected_script_hash() {
    const std::vector<std::uint8_t> script = source_file("/main.js");
    std::unique_ptr<GChecksum, decltype(&g_checksum_free)> sha(g_checksum_new(G_CHECKSUM_SHA256),
                                                               &g_checksum_free);
    g_checksum_update(sha.get(), script.data(), static_cast<gssize>(script.size()));
    // g_checksum_get_digest needs size to hold the buffer length on entry, and it writes the
    // digest length back into it.
    guint8 digest[32];
    gsize size = sizeof digest;
    g_checksum_get_digest(sha.get(), digest, &size);
    // g_free releases the GLib-allocated base64 text once it has been copied into the returned
    // string.
    std::unique_ptr<gchar, decltype(&g_free)> base64(g_base64_encode(digest, size), &g_free);
    return "'sha256-" + std::string(base64.get()) + "'";
}

TEST(AssetTable, GetYieldsEachFileOfTheFrontEnd) {
    const AssetTable table;
    for (const char* path : front_end_paths) {
        SCOPED_TRACE(path);
        auto bytes = table.get(path);
        // Stops this path's checks before an empty optional would be dereferenced.
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(*bytes, source_file(path));
    }
}

// Near misses: a shortened name, a missing leading slash, the root, the empty path, a trailing
// slash and a different case must all miss.
TEST(AssetTable, GetMissesPathsNotInTheTable) {
    const AssetTable table;
    using namespace std::string_view_literals;
    // The last two carry a NUL after "/main.js": the whole path is compared, not a C string.
    for (std::string_view path : {"/index.htm"sv, "index.html"sv, "/"sv, ""sv, "/index.html/"sv,
                                  "/INDEX.HTML"sv, "/main.js\0"sv, "/main.js\0x"sv}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(table.get(path).has_value());
    }
}

TEST(AssetTable, IteratesInTableOrderWithCompressedBytes) {
    const AssetTable table;
    const auto entries = table.entries();
    // Asserting the count first keeps the indexed loop from reading past either array.
    ASSERT_EQ(entries.size(), std::size(front_end_paths));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].path, front_end_paths[i]);
        // Stored compressed, not as the file itself.
        EXPECT_NE(
            std::vector<std::uint8_t>(entries[i].compressed.begin(), entries[i].compressed.end()),
            source_file(front_end_paths[i]));
    }
}

TEST(AssetTable, EveryPathHasTheOneScriptHashOfMainJs) {
    const AssetTable table;
    const std::string hash = expected_script_hash();
    // A 32-byte digest encodes to 44 base64 characters; the quote and sha256- prefix add 8 and the
    // closing quote 1, giving 53.
    ASSERT_EQ(hash.size(), 53u);
    const std::vector<skiff::CspHash> expected = {{skiff::CspHashKind::script, hash}};
    // The list includes paths absent from the table and the empty path: the one script hash comes
    // back for any path, whether or not it holds an asset.
    for (const char* path : {"/main.js", "/index.html", "/assets/skiff.svg", "/absent", ""}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(table.csp_hashes(path), expected);
    }
}

// A one-slot table holding a single entry whose bytes the test chooses.
struct SingleEntryTable {
    explicit SingleEntryTable(std::vector<std::uint8_t> stream) : bytes(std::move(stream)) {}
    // Copying would leave the copy's entry and layout referring to the original's members.
    SingleEntryTable(const SingleEntryTable&) = delete; // the layout points into this object
    SingleEntryTable& operator=(const SingleEntryTable&) = delete;

    // Each call builds an AssetTable over this object's layout, so the SingleEntryTable must
    // outlive it; the tests use both within one full expression.
    AssetTable table() const { return AssetTable(layout); }

    std::vector<std::uint8_t> bytes;
    // entry is built from bytes, so bytes must stay declared above it: members initialise in
    // declaration order.
    skiff::AssetEntry entry{"/index.html", bytes};
    // The only slot holds index 0 of entries, so a lookup has only this one entry to compare
    // against.
    std::uint16_t slot = 0;
    // Seed 0 and empty CSP lists; only get is exercised through this layout.
    AssetTableLayout layout{.entries = {&entry, 1},
                            .slots = {&slot, 1},
                            .seed = 0,
                            .csp_hashes_for_every_page = {},
                            .csp_hashes_per_page = {}};
};

TEST(AssetTable, DamagedStreamYieldsNothing) {
    const auto good = AssetTable().entries()[2].compressed;
    ASSERT_EQ(AssetTable().entries()[2].path, "/index.html");
    const std::vector<std::uint8_t> intact(good.begin(), good.end());
    // The intact copy must decode through the single-entry layout first, proving the harness works
    // before the damaged cases are judged.
    ASSERT_TRUE(SingleEntryTable(intact).table().get("/index.html").has_value());

    // Each case alters the stream so the decoder must reject it: a cut end, a half stream, one
    // byte after the stream's end, bytes that are not Brotli, and no bytes at all; get must yield
    // no value rather than partial output.
    std::vector<std::uint8_t> truncated(intact.begin(), intact.end() - 1);
    std::vector<std::uint8_t> trailing = intact;
    trailing.push_back(0);
    std::vector<std::uint8_t> half(intact.begin(), intact.begin() + intact.size() / 2);
    const std::vector<std::uint8_t> garbage(64, 0xFF);
    const std::vector<std::uint8_t> empty;
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"last byte cut", truncated}, {"half cut", half}, {"byte after the end", trailing},
        {"not brotli", garbage},      {"empty", empty},
    };
    for (const auto& [what, stream] : cases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(SingleEntryTable(stream).table().get("/index.html").has_value());
    }
}

TEST(AssetTable, LookupOverATableWithEmptySlots) {
    // Eight slots, one entry: every other path lands on an empty slot or fails the comparison.
    const std::vector<std::uint8_t> stream = {0x06}; // the empty Brotli stream
    const skiff::AssetEntry entry{"/only", stream};
    std::uint16_t slots[8];
    // Every slot starts marked empty; only the slot picked by hashing /only with seed 7, modulo
    // the eight slots, then points at entry 0, which is where a lookup for that path must land.
    std::ranges::fill(slots, vantorra::empty_asset_slot);
    slots[vantorra::asset_path_hash(7, "/only") % 8] = 0;
    const AssetTable table(AssetTableLayout{.entries = {&entry, 1},
                                            .slots = slots,
                                            .seed = 7,
                                            .csp_hashes_for_every_page = {},
                                            .csp_hashes_per_page = {}});
    // Decoding the empty stream gives an empty vector, which is still a hit and distinct from no
    // value.
    EXPECT_EQ(table.get("/only"), std::vector<std::uint8_t>{});
    // /onl is a prefix of the stored path and must fail the full comparison even if it lands on
    // the occupied slot.
    for (const char* path : {"/a", "/b", "/c", "/d", "/e", "/f", "/g", "/h", "/i", "/onl"})
        EXPECT_FALSE(table.get(path).has_value()) << path;
}

// A table with no entries still answers csp_hashes: the list for every page comes first, then the
// page's own list; a path without its own list gets only the shared one.
TEST(AssetTable, PageHashesFollowTheHashesForEveryPage) {
    const skiff::CspHash every[] = {{skiff::CspHashKind::script, "'sha256-every'"}};
    const skiff::CspHash own[] = {{skiff::CspHashKind::style, "'sha256-own'"}};
    const vantorra::PageCspHashes pages[] = {{"/page.html", own}};
    const AssetTable table(AssetTableLayout{.entries = {},
                                            .slots = {},
                                            .seed = 0,
                                            .csp_hashes_for_every_page = every,
                                            .csp_hashes_per_page = pages});
    EXPECT_EQ(table.csp_hashes("/page.html"), (std::vector<skiff::CspHash>{every[0], own[0]}));
    EXPECT_EQ(table.csp_hashes("/other.html"), (std::vector<skiff::CspHash>{every[0]}));
    // Per-page hashes do not make a path an asset: /page.html has hashes yet no content.
    EXPECT_FALSE(table.get("/page.html").has_value());
}

} // namespace
