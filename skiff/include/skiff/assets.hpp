#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace skiff {

class AppHandle;

enum class CspHashKind { script, style };

// A content-security source expression, for example "'sha256-...'".
struct CspHash {
    CspHashKind kind;
    std::string_view source;

    friend bool operator==(const CspHash&, const CspHash&) = default;
};

// One compiled-in file: its path in the table and its compressed bytes.
struct AssetEntry {
    std::string_view path;
    std::span<const std::uint8_t> compressed;
};

// The front end the shell serves from memory.
class Assets {
  public:
    virtual ~Assets() = default;

    // The file's bytes, decompressed into a new buffer; nothing for an unknown path or a damaged
    // entry.
    virtual std::optional<std::vector<std::uint8_t>> get(std::string_view path) const = 0;

    // Every entry, in table order.
    virtual std::span<const AssetEntry> entries() const = 0;

    // The hashes that apply to every page, then the path's own.
    virtual std::vector<CspHash> csp_hashes(std::string_view path) const = 0;

    // Called once the application exists.
    virtual void setup(AppHandle& app) = 0;
};

} // namespace skiff
