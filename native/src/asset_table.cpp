/*
 * Serves the compiled-in front end to the shell: each request looks the path up in the
 * perfect-hash layout and decodes its Brotli stream again, and CSP hashes join the table-wide list
 * with those of matching pages.
 */
#include "asset_table.hpp"

#include "brotli_decode.hpp"
#include "embedded_front_end.hpp"

namespace vantorra {

AssetTable::AssetTable() : AssetTable(embedded_front_end) {}

AssetTable::AssetTable(const AssetTableLayout& table) : table_(table) {}

// Nothing comes back both for an unknown path and for an entry whose stream fails to decode.
std::optional<std::vector<std::uint8_t>> AssetTable::get(std::string_view path) const {
    const skiff::AssetEntry* entry = find_asset(table_, path);
    if (entry == nullptr)
        return std::nullopt;
    return brotli_decode(entry->compressed);
}

std::span<const skiff::AssetEntry> AssetTable::entries() const {
    return table_.entries;
}

// An unmatched path gets only the shared hashes, and every per-page entry with an equal path is
// appended.
std::vector<skiff::CspHash> AssetTable::csp_hashes(std::string_view path) const {
    std::vector<skiff::CspHash> hashes(table_.csp_hashes_for_every_page.begin(),
                                       table_.csp_hashes_for_every_page.end());
    for (const PageCspHashes& page : table_.csp_hashes_per_page) {
        if (page.path == path)
            hashes.insert(hashes.end(), page.hashes.begin(), page.hashes.end());
    }
    return hashes;
}

void AssetTable::setup(skiff::AppHandle&) {}

} // namespace vantorra
