#pragma once

#include "skiff/acl.hpp"
#include "skiff/json.hpp"

#include <initializer_list>
#include <optional>
#include <string_view>

namespace vantorra::access {

// The default-set description of every manifest of the shell's own groups.
inline constexpr std::string_view core_default_description = "Default permissions for the plugin.";

// Inserts a manifest whose records all follow the permission rule: an allow and a deny record for
// each of `commands`, a default set "default" with `members` as written, no further sets.
void add_rule_manifest(skiff::acl::Manifests& manifests, std::string_view identifier,
                       std::initializer_list<std::string_view> commands,
                       std::string_view default_description,
                       std::initializer_list<std::string_view> members,
                       std::optional<skiff::Json> global_scope_schema = std::nullopt);

} // namespace vantorra::access
