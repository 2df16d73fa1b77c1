#pragma once

// Access control for page commands: the permission catalogues of the command groups, the resolved
// grants that say which window and page may call which command, and the authority that the command
// bridge asks before it runs anything.

#include "skiff/glob.hpp"
#include "skiff/json.hpp"
#include "skiff/url.hpp"
#include "skiff/url_pattern.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace skiff::acl {

// Keys compare byte by byte (no case folding, no locale); lookups take a string_view as is.
template <class T>
using TextMap = std::map<std::string, T, std::less<>>;

struct PermissionRecord {
    std::string identifier; // equals the record's key
    std::optional<std::string> description;
    std::vector<std::string> commands_allowed;
    std::vector<std::string> commands_denied;
    std::optional<std::vector<Json>> scope_allowed;
    std::optional<std::vector<Json>> scope_denied;
};

struct PermissionSet {
    std::string identifier;
    std::string description;
    std::vector<std::string> members; // identifiers of records of the same manifest, as written
};

struct PluginPermissionManifest {
    std::optional<PermissionSet> default_set;
    TextMap<PermissionRecord> permissions;
    TextMap<PermissionSet> permission_sets;
    std::optional<Json> global_scope_schema;
};

// Pages that the shell serves itself.
struct LocalContext {};

// Any other page whose full URL matches the pattern. Grants that hold copies of one compiled
// pattern have it tested once per check, however many of them a command has.
struct RemoteContext {
    UrlPattern url_pattern;
};

using CommandContext = std::variant<LocalContext, RemoteContext>;

// A read-only list of compiled glob patterns. Copies share it, so the grants that travel with an
// allowed command cost no allocation of their own.
class GlobList {
  public:
    GlobList() = default;
    GlobList(std::initializer_list<GlobPattern> patterns)
        : GlobList(std::vector<GlobPattern>(patterns)) {}
    explicit GlobList(std::vector<GlobPattern> patterns);

    const GlobPattern* begin() const noexcept { return patterns_ ? patterns_->data() : nullptr; }
    const GlobPattern* end() const noexcept { return begin() + size(); }
    std::size_t size() const noexcept { return patterns_ ? patterns_->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    const GlobPattern& operator[](std::size_t index) const { return (*patterns_)[index]; }

    // Whether some pattern of the list matches `text`.
    bool any_matches(std::string_view text) const;

    // Whether both lists hold the same pattern texts in the same order, and so match alike.
    friend bool operator==(const GlobList& a, const GlobList& b);

  private:
    std::shared_ptr<const std::vector<GlobPattern>> patterns_;
};

struct CommandGrant {
    CommandContext context;
    GlobList window_patterns;
    GlobList webview_patterns;
    std::optional<std::uint64_t> scope_reference;
};

struct ScopeValues {
    std::vector<Json> allow;
    std::vector<Json> deny;
};

// Manifest identifier -> manifest. The shell's own groups are "core:" + group name.
using Manifests = TextMap<PluginPermissionManifest>;

// Command key ("plugin:" + group + "|" + command, or an application command's name) -> grants.
using CommandGrants = TextMap<std::vector<CommandGrant>>;

struct ResolvedAccess {
    CommandGrants allowed_commands; // no list is empty
    CommandGrants denied_commands;
    std::map<std::uint64_t, ScopeValues> command_scopes;
    TextMap<ScopeValues> global_scopes; // by manifest identifier
};

// The compiled-in access data a program hands to the shell: its two halves, kept apart because the
// authority is built from them in that form.
struct AccessTable {
    Manifests manifests;
    ResolvedAccess resolved;
};

// The identifier of the manifest whose presence makes application commands subject to the check.
inline constexpr std::string_view app_manifest_identifier = "__app-acl__";

// The bridge's own command for fetching a channel's queued data. It is never checked here, so
// whatever serves it must hand out only channels that the calling page was given.
inline constexpr std::string_view channel_fetch_command = "plugin:__SKIFF_CHANNEL__|fetch";

inline constexpr std::string_view plugin_command_prefix = "plugin:";

// The permission rule: one allow and one deny record per command, identifiers in hyphen form.
std::string hyphen_form(std::string_view command);
PermissionRecord allow_record(std::string_view command);
PermissionRecord deny_record(std::string_view command);

// The allow records of `commands`, then their deny records, each under its identifier.
TextMap<PermissionRecord> records_by_rule(std::span<const std::string_view> commands);

// "plugin:GROUP|COMMAND" split at the first '|' into GROUP and COMMAND; nothing for any other name.
std::optional<std::pair<std::string_view, std::string_view>>
split_plugin_command(std::string_view full_name);

// "Command " + full_name + " not allowed by ACL".
std::string refusal_text(std::string_view full_name);

// Where a command comes from, as the engine reports it (never as the page claims it).
class Origin {
  public:
    static Origin local() { return Origin{std::nullopt}; }
    static Origin remote(Url url) { return Origin{std::move(url)}; }

    bool is_local() const noexcept { return !url_; }
    // The page's full URL; null for a local origin.
    const Url* url() const noexcept { return url_ ? &*url_ : nullptr; }

  private:
    explicit Origin(std::optional<Url> url) : url_(std::move(url)) {}

    std::optional<Url> url_;
};

// The grants that matched a caller, in list order. Where they are alike in what they match (the
// usual case: all the local or all the remote grants of a command) this is a view of grants the
// authority keeps, and costs no copy; otherwise it owns copies, which share their compiled
// patterns. A view stays valid as long as the authority that made it (moving the authority keeps
// it valid; destroying it or assigning to it does not).
class MatchedGrants {
  public:
    MatchedGrants() = default;
    static MatchedGrants view(std::span<const CommandGrant> grants) noexcept;
    static MatchedGrants owning(std::vector<CommandGrant> grants) noexcept;

    MatchedGrants(const MatchedGrants& other);
    MatchedGrants& operator=(const MatchedGrants& other);
    MatchedGrants(MatchedGrants&& other) noexcept;
    MatchedGrants& operator=(MatchedGrants&& other) noexcept;
    ~MatchedGrants() = default;

    const CommandGrant* data() const noexcept { return grants_.data(); }
    const CommandGrant* begin() const noexcept { return grants_.data(); }
    const CommandGrant* end() const noexcept { return grants_.data() + grants_.size(); }
    std::size_t size() const noexcept { return grants_.size(); }
    bool empty() const noexcept { return grants_.empty(); }
    const CommandGrant& operator[](std::size_t index) const { return grants_[index]; }

  private:
    std::span<const CommandGrant> grants_;
    std::vector<CommandGrant> owned_; // empty for a view
};

// The matched grants of an allowed command (empty when the command is not checked), or the text of
// the error reply for a refused one.
using CheckResult = std::expected<MatchedGrants, std::string>;

class Authority {
  public:
    Authority(Manifests manifests, ResolvedAccess resolved);
    Authority(Authority&&) noexcept;
    Authority& operator=(Authority&&) noexcept;
    ~Authority();

    // The grants of `key` that match the caller, in list order; nothing means refused. A URL
    // pattern that cannot answer for the caller's URL (its expression gave up) refuses too.
    std::optional<MatchedGrants> resolve_command_access(std::string_view key,
                                                        std::string_view window_label,
                                                        std::string_view webview_label,
                                                        const Origin& origin) const;

    // Whether application commands are checked too.
    bool has_app_manifest() const;

  private:
    struct State;
    std::unique_ptr<State> state_;

    friend CheckResult check_command(const Authority&, std::string_view, std::string_view,
                                     std::string_view, const Origin&);
};

// Takes both halves over unchanged and indexes them for the check. Cannot fail. The authority is
// immutable from then on, so checks from any number of threads need no lock.
Authority build_access_authority(Manifests manifests, ResolvedAccess resolved);

// The bridge's check of one call: plug-in commands are checked (all but the channel fetch),
// application commands only when an app manifest exists. The caller's URL is read where `origin`
// holds it, never parsed or copied; an allowed call copies grants only where matching grants of
// unlike kinds interleave in the command's list (see MatchedGrants).
CheckResult check_command(const Authority& authority, std::string_view full_name,
                          std::string_view window_label, std::string_view webview_label,
                          const Origin& origin);

} // namespace skiff::acl
