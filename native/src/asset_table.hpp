#pragma once

#include "asset_table_layout.hpp"
#include "skiff/assets.hpp"

namespace vantorra {

// The front end behind the shell's asset interface. Entries stay compressed; every get
// decompresses afresh.
class AssetTable final : public skiff::Assets {
  public:
    // Over the compiled-in front end.
    AssetTable();
    // Over any table laid out in the same form; the table's storage must outlive this object.
    explicit AssetTable(const AssetTableLayout& table);

    std::optional<std::vector<std::uint8_t>> get(std::string_view path) const override;
    std::span<const skiff::AssetEntry> entries() const override;
    std::vector<skiff::CspHash> csp_hashes(std::string_view path) const override;
    void setup(skiff::AppHandle& app) override;

  private:
    AssetTableLayout table_;
};

} // namespace vantorra
