#include "grant_index.hpp"
#include "skiff/acl.hpp"

#include <unordered_map>

namespace skiff::acl {

namespace {

struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept {
        return std::hash<std::string_view>{}(key);
    }
};

// What the check needs of one command key: its allow and deny lists, indexed.
struct CommandEntry {
    std::optional<GrantIndex> allowed;
    std::optional<GrantIndex> denied;
};

// Keys are views of the keys of the resolved access, whose nodes never move.
using CommandIndex = std::unordered_map<std::string_view, CommandEntry, KeyHash, std::equal_to<>>;

} // namespace

struct Authority::State {
    // Nothing changes either half once the authority is built: the check reads both without a
    // lock, from any thread.
    Manifests manifests;
    ResolvedAccess resolved;
    bool has_app_manifest = false;
    CommandIndex commands;
};

namespace {

std::optional<MatchedGrants> resolve(const CommandIndex& commands, std::string_view key,
                                     const Caller& caller) {
    const auto found = commands.find(key);
    if (found == commands.end())
        return std::nullopt;
    const CommandEntry& entry = found->second;
    // A deny that applies to the caller wins over every allow; one that cannot be decided for
    // the caller refuses too.
    if (entry.denied) {
        const auto denied = entry.denied->match(caller);
        if (!denied || !denied->empty())
            return std::nullopt;
    }
    if (!entry.allowed)
        return std::nullopt;
    auto allowed = entry.allowed->match(caller);
    if (!allowed || allowed->empty())
        return std::nullopt;
    return allowed;
}

} // namespace

Authority::Authority(Manifests manifests, ResolvedAccess resolved)
    : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.manifests = std::move(manifests);
    state.resolved = std::move(resolved);
    state.has_app_manifest = state.manifests.contains(app_manifest_identifier);
    for (const auto& [key, grants] : state.resolved.allowed_commands) {
        if (!grants.empty())
            state.commands[key].allowed.emplace(grants);
    }
    for (const auto& [key, grants] : state.resolved.denied_commands) {
        if (!grants.empty())
            state.commands[key].denied.emplace(grants);
    }
}

Authority::Authority(Authority&&) noexcept = default;
Authority& Authority::operator=(Authority&&) noexcept = default;
Authority::~Authority() = default;

std::optional<MatchedGrants> Authority::resolve_command_access(std::string_view key,
                                                               std::string_view window_label,
                                                               std::string_view webview_label,
                                                               const Origin& origin) const {
    return resolve(state_->commands, key, Caller{window_label, webview_label, origin});
}

bool Authority::has_app_manifest() const {
    return state_->has_app_manifest;
}

Authority build_access_authority(Manifests manifests, ResolvedAccess resolved) {
    return Authority(std::move(manifests), std::move(resolved));
}

CheckResult check_command(const Authority& authority, std::string_view full_name,
                          std::string_view window_label, std::string_view webview_label,
                          const Origin& origin) {
    if (full_name == channel_fetch_command)
        return MatchedGrants{};
    const Authority::State& state = *authority.state_;
    if (!full_name.starts_with(plugin_command_prefix) && !state.has_app_manifest)
        return MatchedGrants{};
    auto matched = resolve(state.commands, full_name, Caller{window_label, webview_label, origin});
    if (!matched)
        return std::unexpected(refusal_text(full_name));
    return std::move(*matched);
}

} // namespace skiff::acl
