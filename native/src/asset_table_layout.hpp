#pragma once

#include "skiff/assets.hpp"

#include <cstdint>
#include <span>
#include <string_view>

// The form in which tools/asset_table_gen lays out the front end at build time, and the lookup
// over it. The generator and the program share this header so that both hash paths alike.
namespace vantorra {

inline constexpr std::uint16_t empty_asset_slot = 0xFFFF;

// Seeded FNV-1a over the path's bytes, with a final mix so that the low bits (the slot) depend on
// every byte.
constexpr std::uint64_t asset_path_hash(std::uint64_t seed, std::string_view path) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9e3779b97f4a7c15ULL);
    for (char c : path) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

// Hashes that apply to one page only.
struct PageCspHashes {
    std::string_view path;
    std::span<const skiff::CspHash> hashes;
};

// A perfect-hash table: every path of `entries` hashes (with `seed`) to a slot of its own, which
// holds the entry's index; every other slot holds empty_asset_slot.
struct AssetTableLayout {
    std::span<const skiff::AssetEntry> entries; // table order
    std::span<const std::uint16_t> slots;
    std::uint64_t seed;
    std::span<const skiff::CspHash> csp_hashes_for_every_page;
    std::span<const PageCspHashes> csp_hashes_per_page;
};

// One hash and one comparison; nothing allocated.
constexpr const skiff::AssetEntry* find_asset(const AssetTableLayout& table,
                                              std::string_view path) {
    if (table.slots.empty())
        return nullptr;
    std::uint16_t index = table.slots[asset_path_hash(table.seed, path) % table.slots.size()];
    if (index == empty_asset_slot || index >= table.entries.size())
        return nullptr;
    const skiff::AssetEntry& entry = table.entries[index];
    return entry.path == path ? &entry : nullptr;
}

} // namespace vantorra
