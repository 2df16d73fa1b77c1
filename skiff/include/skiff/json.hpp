#pragma once

#include <nlohmann/json.hpp>

namespace skiff {
using Json = nlohmann::json;
} // namespace skiff
