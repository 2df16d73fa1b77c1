/*
 * Turns a list of command names into one permission manifest and stores it under its identifier.
 * The permission records come from records_by_rule, and the default set is named "default".
 */
#include "manifest_builder.hpp"

namespace vantorra::access {

void add_rule_manifest(skiff::acl::Manifests& manifests, std::string_view identifier,
                       std::initializer_list<std::string_view> commands,
                       std::string_view default_description,
                       std::initializer_list<std::string_view> members,
                       std::optional<skiff::Json> global_scope_schema) {
    skiff::acl::PluginPermissionManifest manifest{
        .default_set =
            skiff::acl::PermissionSet{
                .identifier = "default",
                .description = std::string(default_description),
                .members = {members.begin(), members.end()},
            },
        .permissions = skiff::acl::records_by_rule({commands.begin(), commands.end()}),
        .permission_sets = {},
        .global_scope_schema = std::move(global_scope_schema),
    };
    // A manifest already stored under the same identifier is replaced, so the last call for an
    // identifier wins.
    manifests.insert_or_assign(std::string(identifier), std::move(manifest));
}

} // namespace vantorra::access
