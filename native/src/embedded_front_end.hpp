#pragma once

#include "asset_table_layout.hpp"

namespace vantorra {

// The five files of src/, Brotli-compressed; generated at build time by tools/asset_table_gen.
extern const AssetTableLayout embedded_front_end;

} // namespace vantorra
