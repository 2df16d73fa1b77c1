/*
 * Builds the default allow and deny permission records for a list of command names, keyed by each
 * record's identifier.
 */
#include "skiff/acl.hpp"

#include <algorithm>

namespace skiff::acl {

// Example: "read_file" gives "read-file"; only the identifier uses this form.
std::string hyphen_form(std::string_view command) {
    std::string hyphens(command);
    std::ranges::replace(hyphens, '_', '-');
    return hyphens;
}

// The name stays as given in the description and in commands_allowed; only the identifier is
// hyphenated.
PermissionRecord allow_record(std::string_view command) {
    const std::string name(command);
    return PermissionRecord{
        .identifier = "allow-" + hyphen_form(command),
        .description = "Enables the " + name + " command without any pre-configured scope.",
        .commands_allowed = {name},
        .commands_denied = {},
        .scope_allowed = std::nullopt,
        .scope_denied = std::nullopt,
    };
}

PermissionRecord deny_record(std::string_view command) {
    const std::string name(command);
    return PermissionRecord{
        .identifier = "deny-" + hyphen_form(command),
        .description = "Denies the " + name + " command without any pre-configured scope.",
        .commands_allowed = {},
        .commands_denied = {name},
        .scope_allowed = std::nullopt,
        .scope_denied = std::nullopt,
    };
}

namespace {

void insert_record(TextMap<PermissionRecord>& records, PermissionRecord record) {
    // The key is copied out first so that moving the record cannot empty it before it is used.
    std::string key = record.identifier;
    // A later record with the same identifier replaces an earlier one: "a_b" and "a-b" both yield
    // "allow-a-b".
    records.insert_or_assign(std::move(key), std::move(record));
}

} // namespace

// All allow records are inserted, then all deny records.
TextMap<PermissionRecord> records_by_rule(std::span<const std::string_view> commands) {
    TextMap<PermissionRecord> records;
    for (std::string_view command : commands)
        insert_record(records, allow_record(command));
    for (std::string_view command : commands)
        insert_record(records, deny_record(command));
    return records;
}

} // namespace skiff::acl
