/*
 * Tests the access table built for one site host: its plugin manifests and their default sets, the
 * shell plugin's JSON scope schema, the resolved command grants, and the check that decides
 * whether a caller may run a command. table() builds the table once and every test reads that
 * shared copy through small helpers, such as manifest(), allowed_command(), grants_of() and
 * group_of(). The grant tests link back to the manifests: each granted key must lead to an allow
 * record in its group's manifest. The check tests build an authority from a separate copy of the
 * table. They run every granted key against a list of callers and expect either one grant of each
 * local/remote pair or the exact refusal text.
 */
#include "access/access_table.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantorra {
namespace {

using skiff::Json;
using skiff::acl::AccessTable;
using skiff::acl::CommandGrant;
using skiff::acl::LocalContext;
using skiff::acl::PluginPermissionManifest;
using skiff::acl::RemoteContext;

using Names = std::vector<std::string>;

constexpr std::string_view site_host = "www.morvik.example";
constexpr std::string_view remote_pattern = "https://www.morvik.example/*";

// A function-local static is built on the first call and then shared by every test in the process;
// handing out a const reference keeps any test from changing what the others read.
const AccessTable& table() {
    static const AccessTable built = build_access_table(site_host);
    return built;
}

// Throws instead of returning an end iterator, so a misspelled manifest name fails the calling
// test with that name rather than dereferencing end.
const PluginPermissionManifest& manifest(std::string_view identifier) {
    const auto found = table().manifests.find(identifier);
    if (found == table().manifests.end())
        throw std::runtime_error("no manifest " + std::string(identifier));
    return found->second;
}

// Copies each entry's key in iteration order, so for the ordered maps used here the result is in
// sorted key order and positions such as keys[57] can be checked.
std::vector<std::string> keys_of(const auto& map) {
    std::vector<std::string> keys;
    for (const auto& entry : map)
        keys.push_back(entry.first);
    return keys;
}

// The command that an allow record of the manifest enables, by the record's identifier.
std::string allowed_command(const PluginPermissionManifest& manifest, std::string_view identifier) {
    // Gives an empty string both for an unknown identifier and for a record that does not allow
    // exactly one command (any deny record), so a mismatch compares unequal to a real command name
    // instead of throwing.
    const auto record = manifest.permissions.find(identifier);
    if (record == manifest.permissions.end() || record->second.commands_allowed.size() != 1)
        return {};
    return record->second.commands_allowed.front();
}

// ---------------------------------------------------------------------------------------------
// Manifests

TEST(AccessManifests, CountsAndOrder) {
    // records is the manifest's permission count, members is the size of its default set, and
    // first and last are the smallest and largest record identifiers in map order.
    struct Expected {
        std::string_view identifier;
        std::size_t records;
        std::size_t members;
        std::string_view first;
        std::string_view last;
    };
    // Listed in byte order of identifier ("core:..." before "dialog" before "global-shortcut"),
    // because the loop walks the manifest map in step with this list.
    const std::vector<Expected> expected = {
        {"core:app", 12, 3, "allow-app-hide", "deny-version"},
        {"core:event", 8, 4, "allow-emit", "deny-unlisten"},
        {"core:image", 10, 5, "allow-from-bytes", "deny-size"},
        {"core:menu", 44, 22, "allow-append", "deny-text"},
        {"core:path", 16, 8, "allow-basename", "deny-resolve-directory"},
        {"core:resources", 2, 1, "allow-close", "deny-close"},
        {"core:tray", 22, 11, "allow-get-by-id", "deny-set-visible"},
        {"core:webview", 24, 3, "allow-create-webview", "deny-webview-size"},
        {"core:window", 130, 23, "allow-available-monitors", "deny-unminimize"},
        {"dialog", 10, 5, "allow-ask", "deny-save"},
        {"global-shortcut", 10, 0, "allow-is-registered", "deny-unregister-all"},
        {"notification", 32, 16, "allow-batch", "deny-show"},
        {"positioner", 2, 1, "allow-move-window", "deny-move-window"},
        {"shell", 10, 1, "allow-execute", "deny-stdin-write"},
    };
    // Checked first with ASSERT so that the parallel iterator it can never run past the end of the
    // map inside the loop.
    ASSERT_EQ(table().manifests.size(), expected.size());
    std::size_t total = 0;
    auto it = table().manifests.begin();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.identifier);
        // Advancing it once per expected row ties each row to the manifest at the same position in
        // the map's sorted order.
        const auto& [identifier, manifest] = *it++;
        EXPECT_EQ(identifier, e.identifier);
        EXPECT_EQ(manifest.permissions.size(), e.records);
        ASSERT_TRUE(manifest.default_set.has_value());
        EXPECT_EQ(manifest.default_set->identifier, "default");
        EXPECT_EQ(manifest.default_set->members.size(), e.members);
        EXPECT_TRUE(manifest.permission_sets.empty());
        // Of all fourteen manifests, only shell may carry a global scope schema.
        EXPECT_EQ(manifest.global_scope_schema.has_value(), identifier == "shell");
        ASSERT_FALSE(manifest.permissions.empty());
        EXPECT_EQ(manifest.permissions.begin()->first, e.first);
        EXPECT_EQ(manifest.permissions.rbegin()->first, e.last);
        total += manifest.permissions.size();
    }
    // The records column adds up to this: 12+8+10+44+16+2+22+24+130+10+10+32+2+10 = 332.
    EXPECT_EQ(total, 332u);
    EXPECT_FALSE(table().manifests.contains("__app-acl__"));
}

// Every record is an allow or a deny record of one command, and each command has both.
TEST(AccessManifests, EveryRecordFollowsThePermissionRule) {
    // For each manifest, collects the commands named by its allow records and by its deny records,
    // so the two sets can be compared once all records are seen.
    for (const auto& [identifier, manifest] : table().manifests) {
        SCOPED_TRACE(identifier);
        std::set<std::string> allowed, denied;
        for (const auto& [key, record] : manifest.permissions) {
            SCOPED_TRACE(key);
            EXPECT_EQ(record.identifier, key);
            EXPECT_FALSE(record.scope_allowed.has_value());
            EXPECT_FALSE(record.scope_denied.has_value());
            // The prefix decides which list must hold the single command and which must stay
            // empty.
            const bool allow = key.starts_with("allow-");
            const auto& commands = allow ? record.commands_allowed : record.commands_denied;
            const auto& none = allow ? record.commands_denied : record.commands_allowed;
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_TRUE(none.empty());
            // The identifier is derived from the command by turning underscores into hyphens:
            // set_title gives allow-set-title and deny-set-title, with a matching description that
            // keeps the underscore form.
            std::string hyphens = commands.front();
            std::ranges::replace(hyphens, '_', '-');
            EXPECT_EQ(key, (allow ? "allow-" : "deny-") + hyphens);
            EXPECT_EQ(record.description, (allow ? "Enables the " : "Denies the ") +
                                              commands.front() +
                                              " command without any pre-configured scope.");
            (allow ? allowed : denied).insert(commands.front());
        }
        // Equal sets mean that every command has both an allow and a deny record. The size check
        // then rules out duplicates, so core:window's 130 records stand for 65 commands.
        EXPECT_EQ(allowed, denied);
        EXPECT_EQ(allowed.size() * 2, manifest.permissions.size());
    }
}

// Spot checks on long names with several underscores, where the hyphen form and the description's
// underscore form differ most.
TEST(AccessManifests, RecordsTheTextNames) {
    struct Example {
        std::string_view manifest, identifier, description;
    };
    for (const Example& e : std::vector<Example>{
             {"core:window", "allow-set-visible-on-all-workspaces",
              "Enables the set_visible_on_all_workspaces command without any pre-configured "
              "scope."},
             {"core:window", "deny-unminimize",
              "Denies the unminimize command without any pre-configured scope."},
             {"core:tray", "allow-set-icon-as-template",
              "Enables the set_icon_as_template command without any pre-configured scope."},
             {"core:webview", "deny-webview-close",
              "Denies the webview_close command without any pre-configured scope."},
             {"shell", "allow-stdin-write",
              "Enables the stdin_write command without any pre-configured scope."},
             {"global-shortcut", "deny-register-all",
              "Denies the register_all command without any pre-configured scope."},
             {"core:app", "allow-skiff-version",
              "Enables the skiff_version command without any pre-configured scope."},
         }) {
        // manifest() throws on an unknown group; a missing record fails the assert and prints both
        // names.
        const auto& permissions = manifest(e.manifest).permissions;
        const auto record = permissions.find(e.identifier);
        ASSERT_NE(record, permissions.end()) << e.manifest << " " << e.identifier;
        EXPECT_EQ(record->second.description, e.description);
    }
}

// The identifiers are not normalised: the underscore form, a longer identifier that starts the
// same, and a command that belongs to another manifest are all absent.
TEST(AccessManifests, LookupsFindOnlyHyphenIdentifiersOfTheManifestsOwnCommands) {
    const auto& window = manifest("core:window").permissions;
    // allowed_command maps a hyphen identifier back to the underscore command, for example
    // allow-set-title to set_title.
    EXPECT_EQ(allowed_command(manifest("core:window"), "allow-set-title"), "set_title");
    EXPECT_EQ(allowed_command(manifest("core:tray"), "allow-get-by-id"), "get_by_id");
    EXPECT_FALSE(window.contains("allow-set_title"));
    EXPECT_FALSE(window.contains("allow-set-title-bar"));
    EXPECT_FALSE(window.contains("allow-emit"));
    EXPECT_FALSE(manifest("core:tray").permissions.contains("allow-get_by_id"));
    EXPECT_FALSE(manifest("core:event").permissions.contains("allow-emit_to"));
    // The same identifier in two manifests names each group's own command.
    EXPECT_EQ(allowed_command(manifest("core:resources"), "allow-close"), "close");
    // The same identifier exists in core:resources and core:window, and each resolves to its own
    // manifest's command.
    EXPECT_EQ(allowed_command(manifest("core:window"), "allow-close"), "close");
    // Distinct addresses show that these are two separate record objects, one stored in each
    // manifest.
    EXPECT_NE(&manifest("core:resources").permissions.at("allow-close"),
              &manifest("core:window").permissions.at("allow-close"));
}

// Byte order: '-' before letters, a prefix before its extensions.
TEST(AccessManifests, IdentifiersSortInByteOrder) {
    // Each pair says that later is the very next key after earlier in its manifest's map.
    struct Pair {
        std::string_view manifest, earlier, later;
    };
    // '-' sorts before any lower-case letter. At the first difference between allow-set-max-size
    // and allow-set-maximizable, '-' meets 'i', so the shorter, hyphenated one comes first.
    for (const Pair& p : std::vector<Pair>{
             {"core:event", "allow-emit", "allow-emit-to"},
             {"core:menu", "allow-remove", "allow-remove-at"},
             {"core:menu", "allow-set-as-window-menu", "allow-set-as-windows-menu-for-nsapp"},
             {"core:path", "allow-resolve", "allow-resolve-directory"},
             {"core:app", "allow-name", "allow-skiff-version"},
             {"core:app", "allow-skiff-version", "allow-version"},
             {"core:window", "allow-internal-toggle-maximize", "allow-is-closable"},
             {"core:window", "allow-is-maximizable", "allow-is-maximized"},
             {"core:window", "allow-set-max-size", "allow-set-maximizable"},
             {"core:window", "allow-set-size", "allow-set-size-constraints"},
             {"core:window", "allow-set-size-constraints", "allow-set-skip-taskbar"},
             {"core:window", "allow-set-title", "allow-set-title-bar-style"},
             {"core:window", "allow-unminimize", "deny-available-monitors"},
             {"core:tray", "allow-set-icon", "allow-set-icon-as-template"},
             {"core:tray", "allow-set-icon-as-template", "allow-set-menu"},
             {"core:tray", "allow-set-temp-dir-path", "allow-set-title"},
             {"core:tray", "allow-set-title", "allow-set-tooltip"},
             {"core:webview", "allow-create-webview", "allow-create-webview-window"},
             {"core:webview", "allow-webview-close", "allow-webview-position"},
             {"global-shortcut", "allow-register", "allow-register-all"},
             {"global-shortcut", "allow-register-all", "allow-unregister"},
             {"notification", "allow-register-action-types", "allow-register-listener"},
             {"notification", "allow-register-listener", "allow-remove-active"},
             {"shell", "allow-spawn", "allow-stdin-write"},
         }) {
        SCOPED_TRACE(std::string(p.manifest) + ": " + std::string(p.earlier));
        const auto& permissions = manifest(p.manifest).permissions;
        const auto earlier = permissions.find(p.earlier);
        ASSERT_NE(earlier, permissions.end());
        // Asserted before the dereference below, so a match on the last key fails cleanly.
        ASSERT_NE(std::next(earlier), permissions.end());
        EXPECT_EQ(std::next(earlier)->first, p.later);
    }
}

// Members keep the order they are written in, which is not the order of the records.
TEST(AccessManifests, DefaultSetMembersInWrittenOrder) {
    // Keyed by manifest identifier; each vector is the written member order. For core:app that is
    // version, name, skiff-version, which is not the sorted record order.
    const std::map<std::string_view, Names> expected = {
        {"core:app", {"allow-version", "allow-name", "allow-skiff-version"}},
        {"core:event", {"allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"}},
        {"core:image",
         {"allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"}},
        {"core:menu",
         {"allow-new",
          "allow-append",
          "allow-prepend",
          "allow-insert",
          "allow-remove",
          "allow-remove-at",
          "allow-items",
          "allow-get",
          "allow-popup",
          "allow-create-default",
          "allow-set-as-app-menu",
          "allow-set-as-window-menu",
          "allow-text",
          "allow-set-text",
          "allow-is-enabled",
          "allow-set-enabled",
          "allow-set-accelerator",
          "allow-set-as-windows-menu-for-nsapp",
          "allow-set-as-help-menu-for-nsapp",
          "allow-is-checked",
          "allow-set-checked",
          "allow-set-icon"}},
        {"core:path",
         {"allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join",
          "allow-dirname", "allow-extname", "allow-basename", "allow-is-absolute"}},
        {"core:resources", {"allow-close"}},
        {"core:tray",
         {"allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu",
          "allow-set-tooltip", "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path",
          "allow-set-icon-as-template", "allow-set-show-menu-on-left-click"}},
        {"core:webview",
         {"allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"}},
        {"core:window",
         {"allow-scale-factor",
          "allow-inner-position",
          "allow-outer-position",
          "allow-inner-size",
          "allow-outer-size",
          "allow-is-fullscreen",
          "allow-is-minimized",
          "allow-is-maximized",
          "allow-is-focused",
          "allow-is-decorated",
          "allow-is-resizable",
          "allow-is-maximizable",
          "allow-is-minimizable",
          "allow-is-closable",
          "allow-is-visible",
          "allow-title",
          "allow-current-monitor",
          "allow-primary-monitor",
          "allow-monitor-from-point",
          "allow-available-monitors",
          "allow-cursor-position",
          "allow-theme",
          "allow-internal-toggle-maximize"}},
        {"dialog", {"allow-ask", "allow-confirm", "allow-message", "allow-save", "allow-open"}},
        {"global-shortcut", {}},
        {"notification",
         {"allow-is-permission-granted", "allow-request-permission", "allow-notify",
          "allow-register-action-types", "allow-register-listener", "allow-cancel",
          "allow-get-pending", "allow-remove-active", "allow-get-active", "allow-check-permissions",
          "allow-show", "allow-batch", "allow-list-channels", "allow-delete-channel",
          "allow-create-channel", "allow-permission-state"}},
        {"positioner", {"allow-move-window"}},
        {"shell", {"allow-open"}},
    };
    // Equal sizes mean that every manifest in the table has an entry here.
    ASSERT_EQ(expected.size(), table().manifests.size());
    for (const auto& [identifier, members] : expected)
        EXPECT_EQ(manifest(identifier).default_set->members, members) << identifier;
}

// For each manifest's default set, the members must have no duplicates and each must be an allow
// record of that same manifest.
TEST(AccessManifests, DefaultSetMembersAreDistinctAllowRecordsOfTheirManifest) {
    for (const auto& [identifier, manifest] : table().manifests) {
        const auto& members = manifest.default_set->members;
        // Building a set drops duplicates, so equal sizes mean that each member appears once.
        EXPECT_EQ(std::set<std::string>(members.begin(), members.end()).size(), members.size())
            << identifier;
        for (const std::string& member : members) {
            EXPECT_TRUE(member.starts_with("allow-")) << identifier << " " << member;
            EXPECT_TRUE(manifest.permissions.contains(member)) << identifier << " " << member;
        }
    }
}

TEST(AccessManifests, DefaultSetDescriptionsAreExact) {
    // All nine core manifests share this single description text.
    const std::string core = "Default permissions for the plugin.";
    for (std::string_view identifier :
         {"core:app", "core:event", "core:image", "core:menu", "core:path", "core:resources",
          "core:tray", "core:webview", "core:window"})
        EXPECT_EQ(manifest(identifier).default_set->description, core) << identifier;

    // bytes gives each text's exact length, so escaped newlines, including trailing ones such as
    // the three that end dialog's text, are counted as part of the value.
    struct Description {
        std::string_view manifest, text;
        std::size_t bytes;
    };
    for (const Description& d : std::vector<Description>{
             {"dialog",
              "This permission set configures the types of dialogs\navailable from the dialog "
              "plugin.\n\n#### Granted Permissions\n\nAll dialog types are enabled.\n\n\n",
              145},
             {"global-shortcut",
              "No features are enabled by default, as we believe\nthe shortcuts can be inherently "
              "dangerous and it is\napplication specific if specific shortcuts should "
              "be\nregistered or unregistered.\n",
              183},
             {"notification",
              "This permission set configures which\nnotification features are by default "
              "exposed.\n\n#### Granted Permissions\n\nIt allows all notification related "
              "features.\n\n",
              156},
             {"positioner", "Allows the move_window command", 30},
             {"shell",
              "This permission set configures which\nshell functionality is exposed by "
              "default.\n\n#### Granted Permissions\n\nIt allows to use the `open` functionality "
              "without any specific\nscope pre-configured. It will allow opening "
              "`http(s)://`,\n`tel:` and `mailto:` links.\n",
              256},
         }) {
        // Compares the whole text and also its byte length, so a difference that is only in
        // whitespace still shows up as a size mismatch.
        const std::string& description = manifest(d.manifest).default_set->description;
        EXPECT_EQ(description, d.text) << d.manifest;
        EXPECT_EQ(description.size(), d.bytes) << d.manifest;
    }
}

// ---------------------------------------------------------------------------------------------
// The shell plug-in's scope schema

const Json& schema() {
    // Dereferences the optional directly, relying on shell carrying a schema as CountsAndOrder
    // checks.
    return *manifest("shell").global_scope_schema;
}

// Collects member names in iteration order. Every expected list below is in sorted order, so these
// comparisons hold only if the object yields its keys sorted.
std::vector<std::string> member_names(const Json& object) {
    std::vector<std::string> names;
    for (const auto& [name, value] : object.items())
        names.push_back(name);
    return names;
}

// Checks the schema root: its exact key set, the draft-07 meta-schema, and the title, description
// and type.
TEST(ShellScopeSchema, TopLevel) {
    const Json& top = schema();
    ASSERT_TRUE(top.is_object());
    EXPECT_EQ(member_names(top), (Names{"$schema", "definitions", "description", "properties",
                                        "required", "title", "type"}));
    EXPECT_EQ(top["$schema"], "http://json-schema.org/draft-07/schema#");
    EXPECT_EQ(member_names(top["definitions"]), (Names{"ShellAllowedArg", "ShellAllowedArgs"}));
    EXPECT_EQ(top["description"], "A command allowed to be executed by the webview API.");
    EXPECT_EQ(member_names(top["properties"]), (Names{"args", "cmd", "name", "sidecar"}));
    // All four properties are required, in the same order as the property names.
    EXPECT_EQ(top["required"], Json::array({"args", "cmd", "name", "sidecar"}));
    EXPECT_EQ(top["title"], "Entry");
    EXPECT_EQ(top["type"], "object");
}

TEST(ShellScopeSchema, Properties) {
    const Json& properties = schema()["properties"];

    // Parsing the expected value compares the whole sub-object, keys and values together, rather
    // than field by field.
    EXPECT_EQ(properties["args"],
              Json::parse(R"({"allOf": [{"$ref": "#/definitions/ShellAllowedArgs"}],
                              "description": "The allowed arguments for the command execution."})"));

    const Json& cmd = properties["cmd"];
    EXPECT_EQ(member_names(cmd), (Names{"description", "type"}));
    EXPECT_EQ(cmd["type"], "string");
    // The 388-byte description is checked only by its length and by its start and end.
    const std::string cmd_description = cmd["description"];
    EXPECT_EQ(cmd_description.size(), 388u);
    EXPECT_TRUE(cmd_description.starts_with(
        "The command name. It can start with a variable that resolves to a system base directory. "
        "The variables are: `$AUDIO`, `$CACHE`, "));
    EXPECT_TRUE(cmd_description.ends_with(", `$APPCACHE`, `$APPLOG`."));

    EXPECT_EQ(
        properties["name"],
        Json::parse(
            R"({"description": "The name for this allowed shell command configuration.\n\nThis name will be used inside of the webview API to call this command along with any specified arguments.",
                              "type": "string"})"));
    EXPECT_EQ(properties["sidecar"],
              Json::parse(R"({"description": "If this command is a sidecar command.",
                              "type": "boolean"})"));
}

// Walks both definitions: ShellAllowedArg is either a plain string or an object with a validator,
// and ShellAllowedArgs is either a boolean or an array of ShellAllowedArg.
TEST(ShellScopeSchema, Definitions) {
    const Json& arg = schema()["definitions"]["ShellAllowedArg"];
    EXPECT_EQ(member_names(arg), (Names{"anyOf", "description"}));
    EXPECT_EQ(arg["description"], "A command argument allowed to be executed by the webview API.");
    ASSERT_EQ(arg["anyOf"].size(), 2u);
    EXPECT_EQ(
        arg["anyOf"][0],
        Json::parse(
            R"({"description": "A non-configurable argument that is passed to the command in the order it was specified.",
                              "type": "string"})"));
    const Json& variable = arg["anyOf"][1];
    EXPECT_EQ(member_names(variable),
              (Names{"additionalProperties", "description", "properties", "required", "type"}));
    // One of the two false booleans in the whole schema; the object form of an argument accepts no
    // keys beyond raw and validator.
    EXPECT_EQ(variable["additionalProperties"], false);
    EXPECT_EQ(variable["description"],
              "A variable that is set while calling the command from the webview API.");
    EXPECT_EQ(variable["required"], Json::array({"validator"}));
    EXPECT_EQ(variable["type"], "object");
    EXPECT_EQ(member_names(variable["properties"]), (Names{"raw", "validator"}));

    const Json& raw = variable["properties"]["raw"];
    EXPECT_EQ(member_names(raw), (Names{"default", "description", "type"}));
    // The other false boolean: raw defaults to false.
    EXPECT_EQ(raw["default"], false);
    EXPECT_EQ(raw["type"], "boolean");
    const Json& validator = variable["properties"]["validator"];
    EXPECT_EQ(member_names(validator), (Names{"description", "type"}));
    EXPECT_EQ(validator["type"], "string");

    const Json& args = schema()["definitions"]["ShellAllowedArgs"];
    EXPECT_EQ(member_names(args), (Names{"anyOf", "description"}));
    ASSERT_EQ(args["anyOf"].size(), 2u);
    EXPECT_EQ(
        args["anyOf"][0],
        Json::parse(
            R"({"description": "Use a simple boolean to allow all or disable all arguments to this command configuration.",
                              "type": "boolean"})"));
    EXPECT_EQ(
        args["anyOf"][1],
        Json::parse(
            R"({"description": "A specific set of [`ShellAllowedArg`] that are valid to call for the command configuration.",
                              "items": {"$ref": "#/definitions/ShellAllowedArg"},
                              "type": "array"})"));

    // Holds a reference into the schema; the schema lives in the static table, so the references
    // stay valid for the whole loop.
    struct Text {
        const Json& value;
        std::string_view beginning;
        std::size_t bytes;
    };
    for (const Text& t : {
             Text{raw["description"],
                  "Marks the validator as a raw regex, meaning the plugin should not make any "
                  "modification at runtime.",
                  312},
             Text{validator["description"],
                  "[regex] validator to require passed values to conform to an expected input.",
                  409},
             Text{args["description"],
                  "A set of command arguments allowed to be executed by the webview API.", 313},
         }) {
        // Converting to std::string gives the raw text, so starts_with and the byte count act on
        // the value rather than on its JSON-quoted form.
        const std::string text = t.value;
        EXPECT_TRUE(text.starts_with(t.beginning)) << text;
        EXPECT_EQ(text.size(), t.bytes) << text;
    }
    // The link reference that the leading "[regex]" points to.
    EXPECT_NE(validator["description"].get<std::string>().find("\n[regex]: https://"),
              std::string::npos);
}

// No enumeration, number or null anywhere; the only booleans are two false values.
TEST(ShellScopeSchema, HoldsOnlyTextsObjectsArraysAndTwoFalseValues) {
    // Walks the whole schema tree. No value may be a number or null, no object may have an "enum"
    // key, and every boolean must be false.
    std::size_t booleans = 0;
    // Stored in a std::function so that the lambda can call itself through the captured reference.
    std::function<void(const Json&)> visit = [&](const Json& value) {
        EXPECT_FALSE(value.is_number() || value.is_null()) << value.dump();
        if (value.is_boolean()) {
            EXPECT_FALSE(value.get<bool>());
            ++booleans;
        }
        if (value.is_object()) {
            EXPECT_FALSE(value.contains("enum")) << value.dump();
        }
        // Objects and arrays both recurse into their children, so values nested at any depth are
        // visited.
        if (value.is_structured())
            for (const Json& child : value)
                visit(child);
    };
    visit(schema());
    // Exactly two: additionalProperties of the variable form and raw's default.
    EXPECT_EQ(booleans, 2u);
}

// ---------------------------------------------------------------------------------------------
// Grants

const std::vector<CommandGrant>& grants_of(std::string_view key) {
    // Gives the grant list stored under an exact key such as "plugin:dialog|ask".
    return table().resolved.allowed_commands.find(key)->second;
}

// Returns the group part of a plugin key, for example "window" from "plugin:window|title", or an
// empty string when the key does not split.
std::string group_of(std::string_view key) {
    const auto split = skiff::acl::split_plugin_command(key);
    return split ? std::string(split->first) : std::string();
}

TEST(AccessGrants, KeysAndEntryCounts) {
    const auto& allowed = table().resolved.allowed_commands;
    // 107 keys, the sum of the per-group key counts checked below:
    // 3+5+4+3+5+22+16+8+1+1+1+11+3+24.
    ASSERT_EQ(allowed.size(), 107u);
    EXPECT_EQ(keys_of(allowed).front(), "plugin:app|name");
    const std::vector<std::string> keys = keys_of(allowed);
    EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3),
              (Names{"plugin:app|name", "plugin:app|skiff_version", "plugin:app|version"}));
    EXPECT_EQ(std::vector<std::string>(keys.end() - 4, keys.end()),
              (Names{"plugin:window|scale_factor", "plugin:window|set_title", "plugin:window|theme",
                     "plugin:window|title"}));
    // app, dialog, event, global-shortcut, image and menu hold 3+5+4+3+5+22 = 42 keys, so
    // notification's 16 keys fill indexes 42 to 57 and the path keys start at 58.
    EXPECT_EQ(keys[57], "plugin:notification|show");
    EXPECT_EQ(keys[58], "plugin:path|basename");

    // Entries per key of each group, and the keys that differ from their group.
    const std::map<std::string, std::size_t> group_entries = {
        {"app", 4},   {"dialog", 2},       {"event", 4},   {"global-shortcut", 2}, {"image", 4},
        {"menu", 4},  {"notification", 2}, {"path", 4},    {"positioner", 2},      {"resources", 4},
        {"shell", 4}, {"tray", 4},         {"webview", 2}, {"window", 4},
    };
    // Only these two window keys hold a different number of entries from the other window keys.
    const std::map<std::string, std::size_t, std::less<>> exceptions = {
        {"plugin:window|set_title", 2}, {"plugin:window|theme", 6}};
    std::map<std::string, std::size_t> keys_per_group;
    std::size_t entries = 0;
    for (const auto& [key, grants] : allowed) {
        const std::string group = group_of(key);
        ++keys_per_group[group];
        const auto exception = exceptions.find(key);
        // A key uses its own count if it is listed as an exception, and otherwise its group's
        // count.
        const std::size_t expected =
            exception != exceptions.end() ? exception->second : group_entries.at(group);
        EXPECT_EQ(grants.size(), expected) << key;
        entries += grants.size();
    }
    EXPECT_EQ(keys_per_group, (std::map<std::string, std::size_t>{
                                  {"app", 3},
                                  {"dialog", 5},
                                  {"event", 4},
                                  {"global-shortcut", 3},
                                  {"image", 5},
                                  {"menu", 22},
                                  {"notification", 16},
                                  {"path", 8},
                                  {"positioner", 1},
                                  {"resources", 1},
                                  {"shell", 1},
                                  {"tray", 11},
                                  {"webview", 3},
                                  {"window", 24},
                              }));
    // Each group's key count times its entries per key, with window as 22×4 + 2 + 6 = 96, adds up
    // to 372.
    EXPECT_EQ(entries, 372u);
    EXPECT_EQ(grants_of("plugin:dialog|ask").size(), 2u);
    EXPECT_EQ(grants_of("plugin:menu|popup").size(), 4u);
}

// Every grant list alternates a local grant at even index with a remote grant for the site pattern
// at odd index. Each grant is bound to the window "main" and has no webview pattern and no scope.
TEST(AccessGrants, PairsAlternateLocalAndRemoteForWindowMainWithoutScopes) {
    for (const auto& [key, grants] : table().resolved.allowed_commands) {
        SCOPED_TRACE(key);
        ASSERT_FALSE(grants.empty());
        // An even count means every local grant has its remote partner.
        ASSERT_EQ(grants.size() % 2, 0u);
        for (std::size_t i = 0; i < grants.size(); ++i) {
            const CommandGrant& grant = grants[i];
            if (i % 2 == 0) {
                EXPECT_TRUE(std::holds_alternative<LocalContext>(grant.context)) << i;
            } else {
                const auto* remote = std::get_if<RemoteContext>(&grant.context);
                ASSERT_NE(remote, nullptr) << i;
                EXPECT_EQ(remote->url_pattern.text(), remote_pattern);
            }
            ASSERT_EQ(grant.window_patterns.size(), 1u);
            EXPECT_EQ(grant.window_patterns[0].text(), "main");
            EXPECT_TRUE(grant.webview_patterns.empty());
            EXPECT_FALSE(grant.scope_reference.has_value());
        }
    }
    // The resolved table holds only allowed commands: no denials and no command or global scopes.
    EXPECT_TRUE(table().resolved.denied_commands.empty());
    EXPECT_TRUE(table().resolved.command_scopes.empty());
    EXPECT_TRUE(table().resolved.global_scopes.empty());
}

// Each pattern is compiled once for the whole table: every grant holds a copy that shares it,
// which is what lets the check test it once.
TEST(AccessGrants, AllGrantsShareOneCompilationOfEachPattern) {
    // The URL patterns are compared by compiled_identity and the window patterns by the address of
    // their first element; one distinct value across all grants means they all share the same
    // object.
    std::set<const void*> url_patterns;
    std::set<const skiff::GlobPattern*> window_patterns;
    for (const auto& [key, grants] : table().resolved.allowed_commands) {
        for (const CommandGrant& grant : grants) {
            if (const auto* remote = std::get_if<RemoteContext>(&grant.context))
                url_patterns.insert(remote->url_pattern.compiled_identity());
            window_patterns.insert(&grant.window_patterns[0]);
        }
    }
    EXPECT_EQ(url_patterns.size(), 1u);
    EXPECT_EQ(window_patterns.size(), 1u);
}

// Commands that their manifest lists but that are not granted.
TEST(AccessGrants, UngrantedCommandsHaveRecordsButNoKey) {
    struct Ungranted {
        std::string_view manifest, group;
        std::vector<std::string_view> commands;
    };
    for (const Ungranted& u : std::vector<Ungranted>{
             {"core:app", "app", {"app_hide", "app_show", "default_window_icon"}},
             {"global-shortcut", "global-shortcut", {"register_all", "unregister_all"}},
             {"core:webview",
              "webview",
              {"create_webview", "create_webview_window", "print", "reparent", "set_webview_focus",
               "set_webview_position", "set_webview_size", "set_webview_zoom", "webview_close"}},
             {"core:window",
              "window",
              {"center", "close", "hide", "show", "maximize", "set_size", "set_fullscreen"}},
             {"shell", "shell", {"execute", "kill", "spawn", "stdin_write"}},
         }) {
        for (std::string_view command : u.commands) {
            std::string hyphens(command);
            std::ranges::replace(hyphens, '_', '-');
            // Confirms that the allow record exists and names this very command, so the missing
            // key cannot come from a misspelling here.
            EXPECT_EQ(allowed_command(manifest(u.manifest), "allow-" + hyphens), command);
            // Keys are built as "plugin:" + group + "|" + command, for example
            // "plugin:webview|print".
            const std::string key = "plugin:" + std::string(u.group) + "|" + std::string(command);
            EXPECT_FALSE(table().resolved.allowed_commands.contains(key)) << key;
        }
    }
}

// Lookup is by exact text: no "core:" in the key, no hyphen form, no case folding, no trimming,
// and a "plugin:" prefix and a command part are both needed.
TEST(AccessGrants, KeysAreExactTexts) {
    for (std::string_view key : {
             "plugin:core:window|set_title",
             "plugin:core:event|emit_to",
             "plugin:event|emit-to",
             "plugin:window|set-title",
             "plugin:Window|title",
             "plugin:window|Title",
             "plugin:window|title ",
             "window|title",
             "plugin:window",
             "greet",
         })
        EXPECT_FALSE(table().resolved.allowed_commands.contains(key)) << key;
    // The accepted form uses the group without "core:" and the command with underscores.
    EXPECT_TRUE(table().resolved.allowed_commands.contains("plugin:event|emit_to"));
    EXPECT_TRUE(table().resolved.allowed_commands.contains("plugin:window|set_title"));
}

// The grants name exactly the default sets, plus set_title of the window group and three shortcut
// commands; and every granted command has its allow record in its group's manifest.
TEST(AccessGrants, AgreeWithTheManifests) {
    // Maps each group to the set of its granted commands, taken by splitting every key.
    std::map<std::string, std::set<std::string>> granted;
    for (const auto& [key, grants] : table().resolved.allowed_commands) {
        const auto split = skiff::acl::split_plugin_command(key);
        ASSERT_TRUE(split) << key;
        granted[std::string(split->first)].insert(std::string(split->second));
    }
    const std::map<std::string, std::set<std::string>> beyond_default_sets = {
        {"window", {"set_title"}},
        {"global-shortcut", {"is_registered", "register", "unregister"}},
    };
    for (const auto& [identifier, manifest] : table().manifests) {
        SCOPED_TRACE(identifier);
        // "core:window" loses its five-character prefix and becomes "window"; identifiers without
        // it, such as "dialog", are used as they stand.
        const std::string group =
            identifier.starts_with("core:") ? identifier.substr(5) : identifier;
        std::set<std::string> expected;
        // The expected commands come from turning each default-set member into the command its
        // allow record enables.
        for (const std::string& member : manifest.default_set->members)
            expected.insert(allowed_command(manifest, member));
        if (const auto extra = beyond_default_sets.find(group); extra != beyond_default_sets.end())
            expected.insert(extra->second.begin(), extra->second.end());
        // operator[] adds an empty set for a group that has no keys, so such a manifest is
        // compared against an empty grant set.
        EXPECT_EQ(granted[group], expected);
        for (const std::string& command : granted[group]) {
            std::string hyphens = command;
            std::ranges::replace(hyphens, '_', '-');
            EXPECT_EQ(allowed_command(manifest, "allow-" + hyphens), command);
        }
    }
    // With those additions, equal sizes also mean that no key names a group without a manifest.
    EXPECT_EQ(granted.size(), table().manifests.size());
}

TEST(AccessGrants, RemotePatternFollowsTheSiteHost) {
    // A host that has a port; the remote pattern keeps the port, and grants[1] is the remote half
    // of the first pair.
    const AccessTable other = build_access_table("play.example.org:8443");
    const auto& grants = other.resolved.allowed_commands.at("plugin:window|title");
    EXPECT_EQ(std::get<RemoteContext>(grants[1].context).url_pattern.text(),
              "https://play.example.org:8443/*");
}

// A compiled-in pattern is taken as valid; one that does not compile is a panic reported where
// the table is built, with the parse error.
TEST(AccessTableDeathTest, AHostThatMakesNoPatternIsAPanic) {
    // The host with "/{" makes a pattern text that does not parse. The expected message names this
    // test file, with line and column, as the place of the panic, and quotes the pattern in full.
    EXPECT_DEATH(build_access_table("www.morvik.example/{"),
                 "panicked at [^\n]*access_table_test\\.cpp:[0-9]+:[0-9]+:.*compiled-in URL "
                 "pattern \"https://www\\.morvik\\.example/\\{/\\*\" does not parse");
}

// ---------------------------------------------------------------------------------------------
// The check against the real table

const skiff::acl::Authority& authority() {
    // Built once from a fresh copy, since build_access_authority takes the manifests and the
    // resolved grants by move and the shared table() is const.
    static const skiff::acl::Authority built = [] {
        AccessTable copy = build_access_table(site_host);
        return skiff::acl::build_access_authority(std::move(copy.manifests),
                                                  std::move(copy.resolved));
    }();
    return built;
}

// An empty page stands for the local front end; any other text is parsed as a URL and gives a
// remote origin.
skiff::acl::Origin origin_of(std::string_view page) {
    if (page.empty())
        return skiff::acl::Origin::local();
    return skiff::acl::Origin::remote(skiff::expect_ok(skiff::Url::parse(page)));
}

struct CallerCase {
    std::string_view page; // empty: the local front end
    std::string_view window;
    bool allowed;
};

// GoogleTest calls this to print a parameter in test names and failures, which shows the page and
// window instead of raw bytes.
void PrintTo(const CallerCase& c, std::ostream* out) {
    *out << (c.page.empty() ? "a local page" : c.page) << " in window " << c.window;
}

class GrantedCommandsTest : public testing::TestWithParam<CallerCase> {};

// Checks every granted key for one caller, with the fourth argument always "main".
TEST_P(GrantedCommandsTest, EveryGrantedCommand) {
    const CallerCase& c = GetParam();
    const skiff::acl::Origin origin = origin_of(c.page);
    for (const auto& [key, grants] : table().resolved.allowed_commands) {
        const auto result = skiff::acl::check_command(authority(), key, c.window, "main", origin);
        // A refused caller must get this exact error text for every key.
        if (!c.allowed) {
            ASSERT_FALSE(result.has_value()) << key;
            EXPECT_EQ(result.error(), "Command " + key + " not allowed by ACL");
            continue;
        }
        ASSERT_TRUE(result.has_value()) << key;
        // One grant of each pair matches: the local or the remote one, in list order.
        ASSERT_EQ(result->size(), grants.size() / 2) << key;
        for (const CommandGrant& grant : *result)
            EXPECT_EQ(std::holds_alternative<LocalContext>(grant.context), origin.is_local());
    }
    // Application commands are not checked, whoever calls.
    const auto greet = skiff::acl::check_command(authority(), "greet", c.window, "main", origin);
    ASSERT_TRUE(greet.has_value());
    EXPECT_TRUE(greet->empty());
}

// Accepted callers are https pages on the exact host, with the default port allowed to be written
// out and any path, query or fragment, plus a local page, all in window "main". Refused callers
// differ in scheme, host, subdomain, parent domain, longer host name, port, or window label (case
// or suffix included), or are a local page in another window.
INSTANTIATE_TEST_SUITE_P(
    Callers, GrantedCommandsTest,
    testing::Values(CallerCase{"https://www.morvik.example/vtra/client/login.php", "main", true},
                    CallerCase{"https://www.morvik.example/", "main", true},
                    CallerCase{"https://www.morvik.example:443/service/?a=1#top", "main", true},
                    CallerCase{"", "main", true},
                    CallerCase{"http://www.morvik.example/vtra/client/login.php", "main", false},
                    CallerCase{"https://localhost/", "main", false},
                    CallerCase{"https://game.morvik.example/", "main", false},
                    CallerCase{"https://morvik.example/", "main", false},
                    CallerCase{"https://www.morvik.example.attacker.example/", "main", false},
                    CallerCase{"https://www.morvik.example:8443/", "main", false},
                    CallerCase{"wss://www.morvik.example/", "main", false},
                    CallerCase{"https://www.morvik.example/", "other", false},
                    CallerCase{"https://www.morvik.example/", "Main", false},
                    CallerCase{"https://www.morvik.example/", "main2", false},
                    CallerCase{"", "other", false}));

// Near misses are refused with the exact text for both a local and a remote caller.
TEST(AccessCheckOfTheTable, RefusesNearMissesWithTheExactText) {
    for (std::string_view page : {"", "https://www.morvik.example/"}) {
        for (std::string_view command : {
                 "plugin:app|app_hide",
                 "plugin:window|TITLE",
                 "plugin:Window|title",
                 "PLUGIN:window|title",
                 "plugin:event|emit-to",
                 "plugin:window|set-title",
                 "plugin:core:window|title",
                 "plugin:window|center",
                 "plugin:shell|execute",
             }) {
            const auto result =
                skiff::acl::check_command(authority(), command, "main", "main", origin_of(page));
            // Only "PLUGIN:window|title" misses the lower-case prefix, so it is the one case that
            // reaches the else branch.
            if (command.starts_with("plugin:")) {
                ASSERT_FALSE(result.has_value()) << command;
                EXPECT_EQ(result.error(),
                          "Command " + std::string(command) + " not allowed by ACL");
            } else {
                // Without the lower-case prefix it is an application command: not checked.
                ASSERT_TRUE(result.has_value()) << command;
            }
        }
    }
}

// theme holds three local/remote pairs, and a remote caller on the site matches one grant per
// pair, so three in all.
TEST(AccessCheckOfTheTable, ThreePairsAreCheckedLikeOne) {
    const skiff::acl::Origin maker = origin_of("https://www.morvik.example/a");
    const auto theme =
        skiff::acl::check_command(authority(), "plugin:window|theme", "main", "main", maker);
    ASSERT_TRUE(theme.has_value());
    EXPECT_EQ(theme->size(), 3u);
    // An origin on another host is refused for both keys, whether the key has several pairs or
    // one.
    const auto foreign = origin_of("https://other.example/a");
    for (std::string_view key : {"plugin:window|theme", "plugin:window|set_title"})
        EXPECT_FALSE(skiff::acl::check_command(authority(), key, "main", "main", foreign));
}

} // namespace
} // namespace vantorra
