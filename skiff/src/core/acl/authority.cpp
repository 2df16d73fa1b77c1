#include "skiff/acl.hpp"

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace skiff::acl {

struct Authority::State {
    Manifests manifests;
    ResolvedAccess resolved;
    // Nothing writes the table after it is built; the lock keeps the check correct should that
    // ever change, and is held only while the table is read.
    mutable std::shared_mutex lock;
};

namespace {

bool grant_matches(const CommandGrant& grant, std::string_view window_label,
                   std::string_view webview_label, const Origin& origin) {
    // The label test is the cheaper one, so it goes first; the outcome is the same either way.
    if (!grant.webview_patterns.any_matches(webview_label) &&
        !grant.window_patterns.any_matches(window_label))
        return false;
    if (const auto* remote = std::get_if<RemoteContext>(&grant.context))
        return !origin.is_local() && remote->url_pattern.test(*origin.url());
    return origin.is_local();
}

std::optional<MatchedGrants> resolve(const ResolvedAccess& access, std::string_view key,
                                     std::string_view window_label, std::string_view webview_label,
                                     const Origin& origin) {
    const auto matches = [&](const CommandGrant& grant) {
        return grant_matches(grant, window_label, webview_label, origin);
    };
    // A deny that applies to the caller wins over every allow.
    if (const auto denied = access.denied_commands.find(key);
        denied != access.denied_commands.end() && std::ranges::any_of(denied->second, matches))
        return std::nullopt;

    const auto allowed = access.allowed_commands.find(key);
    if (allowed == access.allowed_commands.end())
        return std::nullopt;
    const std::vector<CommandGrant>& grants = allowed->second;
    MatchedGrants matched;
    for (auto grant = grants.begin(); grant != grants.end(); ++grant) {
        if (!matches(*grant))
            continue;
        if (matched.empty())
            matched.reserve(static_cast<std::size_t>(grants.end() - grant));
        matched.push_back(*grant);
    }
    if (matched.empty())
        return std::nullopt;
    return matched;
}

} // namespace

Authority::Authority(Manifests manifests, ResolvedAccess resolved)
    : state_(std::make_unique<State>(std::move(manifests), std::move(resolved))) {}

Authority::Authority(Authority&&) noexcept = default;
Authority& Authority::operator=(Authority&&) noexcept = default;
Authority::~Authority() = default;

std::optional<MatchedGrants> Authority::resolve_command_access(std::string_view key,
                                                               std::string_view window_label,
                                                               std::string_view webview_label,
                                                               const Origin& origin) const {
    std::shared_lock read(state_->lock);
    return resolve(state_->resolved, key, window_label, webview_label, origin);
}

bool Authority::has_app_manifest() const {
    std::shared_lock read(state_->lock);
    return state_->manifests.contains(app_manifest_identifier);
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
    std::optional<MatchedGrants> matched;
    {
        std::shared_lock read(state.lock);
        const bool checked = full_name.starts_with(plugin_command_prefix) ||
                             state.manifests.contains(app_manifest_identifier);
        if (!checked)
            return MatchedGrants{};
        matched = resolve(state.resolved, full_name, window_label, webview_label, origin);
    }
    if (!matched)
        return std::unexpected(refusal_text(full_name));
    return std::move(*matched);
}

} // namespace skiff::acl
