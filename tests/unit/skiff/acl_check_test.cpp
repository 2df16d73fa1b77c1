/*
 * Exercises the access authority that build_access_authority makes from a ResolvedAccess table of
 * allowed and denied command grants. resolve_command_access returns the matching grants in list
 * order, or no value at all. check_command turns that into a CheckResult: a grant list, which may
 * be empty, or the error text "Command X not allowed by ACL". The helpers below compile globs and
 * URL patterns through expect_ok and tag each grant with a number, so tags() can report which
 * grants came back. A parameterised suite covers context, labels, denies and key spelling; the
 * other tests cover undecidable patterns, app commands, the channel-fetch exemption, result
 * copies, threads, pattern sharing, command splitting and generated permission records.
 */
#include "skiff/acl.hpp"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace skiff::acl {
namespace {

// Compiles each text with GlobPattern::compile, unwraps each result with expect_ok, and keeps the
// patterns in argument order; an empty list gives an empty GlobList.
GlobList globs(std::initializer_list<std::string_view> texts) {
    std::vector<GlobPattern> patterns;
    for (std::string_view text : texts)
        patterns.push_back(expect_ok(GlobPattern::compile(text)));
    return GlobList(std::move(patterns));
}

// Each grant carries a distinct scope reference, which tells the tests which grants came back.
CommandGrant local_grant(std::uint64_t tag, GlobList windows, GlobList webviews = {}) {
    // The fields are, in order: context, window globs, web-view globs and scope reference. With
    // the default empty web-view list, only the window label can make such a grant apply.
    return {LocalContext{}, std::move(windows), std::move(webviews), tag};
}

CommandGrant remote_grant(std::uint64_t tag, std::string_view pattern, GlobList windows) {
    // A remote grant applies only to callers whose URL the compiled pattern accepts; its web-view
    // list is always left empty here.
    return {RemoteContext{expect_ok(UrlPattern::compile(pattern))}, std::move(windows), {}, tag};
}

Origin remote(std::string_view url) {
    // Parses the text and wraps it as a remote origin; tests that need a local caller use
    // Origin::local() instead.
    return Origin::remote(expect_ok(Url::parse(url)));
}

// The cases below show what this pattern admits. Any path, query or fragment on this exact scheme
// and host matches, and so does the bare host. Plain http, another host, a subdomain, a port or a
// longer host does not.
constexpr std::string_view good_site = "https://good.example/*";

// Tags 0 to 3 mix local and remote grants under one key. Tags 10, 11 and 20 exercise label globs.
// Tags 30 to 32 pair allows with a remote deny. Tag 40 is an application command, and 50 to 52
// interleave grants that match different windows.
ResolvedAccess demo_access() {
    ResolvedAccess access;
    access.allowed_commands["plugin:demo|both"] = {
        local_grant(0, globs({"main"})),
        remote_grant(1, good_site, globs({"main"})),
        local_grant(2, globs({"main"})),
        remote_grant(3, good_site, globs({"main"})),
    };
    access.allowed_commands["plugin:demo|windows"] = {
        local_grant(10, globs({"game-*"})),
        local_grant(11, globs({"main", "tool?"})),
    };
    access.allowed_commands["plugin:demo|webview"] = {
        local_grant(20, globs({"main"}), globs({"panel-*"})),
    };
    access.allowed_commands["plugin:demo|denied"] = {
        local_grant(30, globs({"main"})),
        remote_grant(31, good_site, globs({"main"})),
    };
    // The deny has the same pattern as grant 31, so it covers only remote callers on good.example
    // and leaves local grant 30 usable.
    access.denied_commands["plugin:demo|denied"] = {remote_grant(32, good_site, globs({"main"}))};
    // An application command without the plugin: prefix; the table only decides it when an app
    // manifest is present.
    access.allowed_commands["greet"] = {local_grant(40, globs({"main"}))};
    // Grants unlike in what they match, interleaved: the result keeps list order across them.
    access.allowed_commands["plugin:demo|mixed"] = {
        local_grant(50, globs({"main"})),
        local_grant(51, globs({"m*"})),
        local_grant(52, globs({"main"})),
    };
    return access;
}

// A pattern whose match neither matcher can decide for a path of 31 segments or more.
std::string undecidable_pattern() {
    std::string pattern = "https://good.example";
    for (int i = 0; i < 30; ++i)
        pattern += "/*";
    return pattern + "/(\\1)";
}

std::string deep_page() {
    std::string page = "https://good.example";
    for (int i = 0; i < 31; ++i)
        page += "/s" + std::to_string(i);
    return page;
}

Manifests app_manifest() {
    Manifests manifests;
    // An entry under app_manifest_identifier, even with empty content, is what makes
    // has_app_manifest report true below.
    manifests[std::string(app_manifest_identifier)] = PluginPermissionManifest{};
    return manifests;
}

std::vector<std::uint64_t> tags(const MatchedGrants& grants) {
    // Reads each grant's scope_reference in result order; every grant built by the helpers above
    // has one set.
    std::vector<std::uint64_t> result;
    for (const CommandGrant& grant : grants)
        result.push_back(grant.scope_reference.value());
    return result;
}

// One resolve query. expected lists the tags of the grants that should come back, in order, or is
// empty when resolve_command_access should return no value at all.
struct ResolveCase {
    std::string_view key;
    std::string_view window;
    std::string_view webview;
    std::optional<std::string_view> page; // nothing: a local page
    std::optional<std::vector<std::uint64_t>> expected;
};

// gtest calls this to describe a parameter, so a failing case is shown by key, labels and page.
void PrintTo(const ResolveCase& c, std::ostream* out) {
    *out << c.key << " from window " << c.window << ", web view " << c.webview << ", "
         << (c.page ? *c.page : "a local page");
}

class ResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, KeepsTheMatchingGrantsInListOrder) {
    const ResolveCase& c = GetParam();
    // Built with no manifests, so only the table decides the plugin keys queried here.
    const Authority authority = build_access_authority({}, demo_access());
    const Origin origin = c.page ? remote(*c.page) : Origin::local();

    const auto matched = authority.resolve_command_access(c.key, c.window, c.webview, origin);

    // No applicable grant shows up as an empty optional, not as an empty list, so the two outcomes
    // are tested apart.
    if (!c.expected) {
        EXPECT_FALSE(matched.has_value());
        return;
    }
    ASSERT_TRUE(matched.has_value());
    EXPECT_EQ(tags(*matched), *c.expected);
}

using Tags = std::vector<std::uint64_t>;

// Worked glob cases: "game-" matches game-* because * also matches nothing, and "tool12" misses
// tool? because ? takes exactly one character. "Main" misses main because case counts. For |mixed,
// window "mx" matches only the m* grant, giving tag 51.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTest,
    testing::Values(
        // Context: local grants for local pages only, remote grants for matching URLs only.
        ResolveCase{"plugin:demo|both", "main", "main", std::nullopt, Tags{0, 2}},
        ResolveCase{"plugin:demo|both", "main", "main", "https://good.example/a/b?c=1#d",
                    Tags{1, 3}},
        ResolveCase{"plugin:demo|both", "main", "main", "https://good.example", Tags{1, 3}},
        ResolveCase{"plugin:demo|both", "main", "main", "http://good.example/", std::nullopt},
        ResolveCase{"plugin:demo|both", "main", "main", "https://other.example/", std::nullopt},
        ResolveCase{"plugin:demo|both", "main", "main", "https://sub.good.example/", std::nullopt},
        ResolveCase{"plugin:demo|both", "main", "main", "https://good.example:8443/", std::nullopt},
        ResolveCase{"plugin:demo|both", "main", "main", "https://good.example.evil.example/",
                    std::nullopt},
        // Window labels: globs, compared with case.
        ResolveCase{"plugin:demo|both", "other", "main", std::nullopt, std::nullopt},
        ResolveCase{"plugin:demo|both", "Main", "main", std::nullopt, std::nullopt},
        ResolveCase{"plugin:demo|both", "other", "other", "https://good.example/", std::nullopt},
        ResolveCase{"plugin:demo|windows", "game-7", "x", std::nullopt, Tags{10}},
        ResolveCase{"plugin:demo|windows", "game-", "x", std::nullopt, Tags{10}},
        ResolveCase{"plugin:demo|windows", "tool1", "x", std::nullopt, Tags{11}},
        ResolveCase{"plugin:demo|windows", "main", "x", std::nullopt, Tags{11}},
        ResolveCase{"plugin:demo|windows", "tool12", "x", std::nullopt, std::nullopt},
        // A matching web-view label suffices on its own.
        ResolveCase{"plugin:demo|webview", "other", "panel-3", std::nullopt, Tags{20}},
        ResolveCase{"plugin:demo|webview", "main", "other", std::nullopt, Tags{20}},
        ResolveCase{"plugin:demo|webview", "other", "other", std::nullopt, std::nullopt},
        // A deny that applies to the caller wins; one that does not leaves the allow alone.
        ResolveCase{"plugin:demo|denied", "main", "main", "https://good.example/", std::nullopt},
        ResolveCase{"plugin:demo|denied", "main", "main", std::nullopt, Tags{30}},
        // Keys compare byte for byte.
        ResolveCase{"plugin:demo|absent", "main", "main", std::nullopt, std::nullopt},
        ResolveCase{"plugin:demo|Both", "main", "main", std::nullopt, std::nullopt},
        ResolveCase{"plugin:demo|both ", "main", "main", std::nullopt, std::nullopt},
        ResolveCase{"plugin:demo|bot", "main", "main", std::nullopt, std::nullopt},
        ResolveCase{"plugin:demo|mixed", "main", "main", std::nullopt, Tags{50, 51, 52}},
        ResolveCase{"plugin:demo|mixed", "mx", "main", std::nullopt, Tags{51}}));

// A URL pattern that cannot answer for the caller's URL refuses: as an allow it grants nothing,
// as a deny it takes effect, and the other grants cannot outvote it.
TEST(AccessCheck, AnUndecidablePatternRefuses) {
    ResolvedAccess access;
    const std::string undecidable = undecidable_pattern();
    // The key's only allow is undecidable for the deep page, so nothing can grant it.
    access.allowed_commands["plugin:demo|allow"] = {remote_grant(1, undecidable, globs({"main"}))};
    // Grant 2 alone would admit the deep page; the undecidable deny on the same key must still
    // refuse it.
    access.allowed_commands["plugin:demo|deny"] = {remote_grant(2, good_site, globs({"main"}))};
    access.denied_commands["plugin:demo|deny"] = {remote_grant(3, undecidable, globs({"main"}))};
    const Authority authority = build_access_authority({}, std::move(access));

    // Both keys give the same refusal text as a command with no matching grant.
    for (std::string_view key : {"plugin:demo|allow", "plugin:demo|deny"}) {
        EXPECT_EQ(check_command(authority, key, "main", "main", remote(deep_page())).error(),
                  "Command " + std::string(key) + " not allowed by ACL");
    }
    // Where the pattern can answer, it does: a short path is outside the deny.
    const CheckResult short_path = check_command(authority, "plugin:demo|deny", "main", "main",
                                                 remote("https://good.example/a"));
    // With a one-segment path the deny cannot match, so allow 2 is all that remains.
    ASSERT_TRUE(short_path.has_value());
    EXPECT_EQ(tags(*short_path), (Tags{2}));
}

// A plugin: key goes through the table even with no app manifest. An unknown key, or one with no
// bar, is refused with the same text.
TEST(AccessCheck, PluginCommandsAreAlwaysChecked) {
    const Authority authority = build_access_authority({}, demo_access());

    const CheckResult allowed = check_command(authority, "plugin:demo|both", "main", "main",
                                              remote("https://good.example/"));
    ASSERT_TRUE(allowed.has_value());
    // The remote good.example page picks out only the remote grants, 1 and 3, and keeps their list
    // order.
    EXPECT_EQ(tags(*allowed), (Tags{1, 3}));

    EXPECT_EQ(check_command(authority, "plugin:demo|both", "main", "main",
                            remote("https://evil.example/"))
                  .error(),
              "Command plugin:demo|both not allowed by ACL");
    EXPECT_EQ(
        check_command(authority, "plugin:demo|absent", "main", "main", Origin::local()).error(),
        "Command plugin:demo|absent not allowed by ACL");
    EXPECT_EQ(check_command(authority, "plugin:demo", "main", "main", Origin::local()).error(),
              "Command plugin:demo not allowed by ACL");
}

// Without an app manifest, any name lacking the exact, case-sensitive plugin: prefix passes with
// an empty grant list, whatever the caller. "plugin" and "Plugin:demo|absent" show that the prefix
// is compared exactly.
TEST(AccessCheck, AppCommandsAreUncheckedWithoutAnAppManifest) {
    const Authority authority = build_access_authority({}, demo_access());
    EXPECT_FALSE(authority.has_app_manifest());

    for (std::string_view command : {"greet", "not_granted", "plugin", "Plugin:demo|absent"}) {
        const CheckResult result =
            check_command(authority, command, "other", "other", remote("https://evil.example/"));
        ASSERT_TRUE(result.has_value()) << command;
        EXPECT_TRUE(result->empty()) << command;
    }
}

// With an app manifest, app commands need a matching grant. greet has only the local grant 40, so
// a remote page is refused, and a name absent from the table is refused too.
TEST(AccessCheck, AppCommandsAreCheckedWithAnAppManifest) {
    const Authority authority = build_access_authority(app_manifest(), demo_access());
    EXPECT_TRUE(authority.has_app_manifest());

    const CheckResult local = check_command(authority, "greet", "main", "main", Origin::local());
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(tags(*local), (Tags{40}));

    EXPECT_EQ(
        check_command(authority, "greet", "main", "main", remote("https://good.example/")).error(),
        "Command greet not allowed by ACL");
    EXPECT_EQ(check_command(authority, "not_granted", "main", "main", Origin::local()).error(),
              "Command not_granted not allowed by ACL");
}

TEST(AccessCheck, OnlyTheChannelFetchIsExempt) {
    // Covers both an authority with no manifests and one with an app manifest, each with an empty
    // table.
    for (const Authority& authority :
         {build_access_authority({}, {}), build_access_authority(app_manifest(), {})}) {
        // The fetch command passes with an empty grant list even from an unknown window and a
        // foreign remote page.
        const CheckResult fetch = check_command(authority, channel_fetch_command, "other", "other",
                                                remote("https://evil.example/"));
        ASSERT_TRUE(fetch.has_value());
        EXPECT_TRUE(fetch->empty());

        // A name that only begins with the fetch command is checked like any other and refused.
        const std::string near_miss = std::string(channel_fetch_command) + "_all";
        EXPECT_EQ(check_command(authority, near_miss, "main", "main", Origin::local()).error(),
                  "Command " + near_miss + " not allowed by ACL");
    }
}

// The grants of the usual case are a view of the authority's own; interleaved ones are copies.
// Either kind stays right when copied or moved and the original is gone.
TEST(AccessCheck, MatchedGrantsSurviveCopiesAndMoves) {
    const Authority authority = build_access_authority({}, demo_access());
    // For main, |windows resolves to the single grant 11, while |mixed yields three grants from
    // the interleaved list.
    for (const auto& [key, expected] : {std::pair{"plugin:demo|windows", Tags{11}},
                                        std::pair{"plugin:demo|mixed", Tags{50, 51, 52}}}) {
        std::optional<MatchedGrants> original =
            authority.resolve_command_access(key, "main", "main", Origin::local());
        ASSERT_TRUE(original) << key;
        MatchedGrants copy = *original;
        MatchedGrants assigned;
        assigned = *original;
        // Moving from the original and then destroying it shows that none of the three results
        // still points into it.
        MatchedGrants moved = std::move(*original);
        original.reset();
        EXPECT_EQ(tags(copy), expected) << key;
        EXPECT_EQ(tags(assigned), expected) << key;
        EXPECT_EQ(tags(moved), expected) << key;
        // MatchedGrants converts to a span of grants, the form that plugin handlers take.
        const std::span<const CommandGrant> span = moved;
        EXPECT_EQ(span.size(), expected.size()) << key;
    }
}

// The authority is immutable once built: checks from several threads at once agree.
TEST(AccessCheck, ChecksFromSeveralThreadsAgree) {
    const Authority authority = build_access_authority({}, demo_access());
    // Eight threads run 500 rounds of three checks each; every unexpected answer bumps the shared
    // atomic counter, and the joined total must stay zero.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            const Origin good = remote("https://good.example/a");
            const Origin evil = remote("https://evil.example/a");
            for (int i = 0; i < 500; ++i) {
                const CheckResult allowed =
                    check_command(authority, "plugin:demo|both", "main", "main", good);
                if (!allowed || tags(*allowed) != Tags{1, 3})
                    ++wrong;
                // The evil origin must be refused, so any result with a value counts as wrong.
                if (check_command(authority, "plugin:demo|both", "main", "main", evil))
                    ++wrong;
                const CheckResult mixed =
                    check_command(authority, "plugin:demo|mixed", "main", "main", Origin::local());
                if (!mixed || tags(*mixed) != Tags{50, 51, 52})
                    ++wrong;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(AccessCheck, MatchedGrantsShareTheTablesPatterns) {
    // The local grants 0 and 2 are not adjacent in their list. Even so, both resolutions point
    // their first window pattern at the same object, so compiled patterns are shared, not
    // duplicated.
    const Authority authority = build_access_authority({}, demo_access());
    const auto first =
        authority.resolve_command_access("plugin:demo|both", "main", "main", Origin::local());
    const auto second =
        authority.resolve_command_access("plugin:demo|both", "main", "main", Origin::local());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(&(*first)[0].window_patterns[0], &(*second)[0].window_patterns[0]);
    EXPECT_EQ((*first)[0].window_patterns[0].text(), "main");
}

// Only the exact lowercase plugin: prefix counts, and the name splits at the first bar. Later bars
// stay in the command part, an empty plugin name is kept, and a name with no bar gives nothing.
TEST(PluginCommandName, SplitsAtTheFirstBar) {
    using Split = std::optional<std::pair<std::string_view, std::string_view>>;
    EXPECT_EQ(split_plugin_command("plugin:window|set_title"), (Split{{"window", "set_title"}}));
    EXPECT_EQ(split_plugin_command("plugin:a|b|c"), (Split{{"a", "b|c"}}));
    EXPECT_EQ(split_plugin_command("plugin:|x"), (Split{{"", "x"}}));
    EXPECT_EQ(split_plugin_command("plugin:window"), std::nullopt);
    EXPECT_EQ(split_plugin_command("greet"), std::nullopt);
    EXPECT_EQ(split_plugin_command("Plugin:window|title"), std::nullopt);
}

TEST(PermissionRule, FormsOneAllowAndOneDenyRecordPerCommand) {
    // The three commands are deliberately out of order; the record keys come back sorted.
    const std::string_view commands[] = {"set_visible_on_all_workspaces", "emit_to", "emit"};
    // Makes an allow- and a deny- record for each command, with underscores in the identifier
    // turned into hyphens. The map iterates in sorted key order, as the expected list shows.
    const TextMap<PermissionRecord> records = records_by_rule(commands);

    std::vector<std::string> keys;
    for (const auto& [key, record] : records) {
        keys.push_back(key);
        EXPECT_EQ(record.identifier, key);
        // No generated record carries a scope on either side.
        EXPECT_FALSE(record.scope_allowed || record.scope_denied) << key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "allow-emit", "allow-emit-to", "allow-set-visible-on-all-workspaces",
                        "deny-emit", "deny-emit-to", "deny-set-visible-on-all-workspaces"}));

    const PermissionRecord& allow = records.find("allow-set-visible-on-all-workspaces")->second;
    // The description keeps the command's own spelling, underscores included.
    EXPECT_EQ(
        allow.description,
        "Enables the set_visible_on_all_workspaces command without any pre-configured scope.");
    EXPECT_EQ(allow.commands_allowed, std::vector<std::string>{"set_visible_on_all_workspaces"});
    EXPECT_TRUE(allow.commands_denied.empty());

    const PermissionRecord& deny = records.find("deny-emit-to")->second;
    EXPECT_EQ(deny.description, "Denies the emit_to command without any pre-configured scope.");
    EXPECT_TRUE(deny.commands_allowed.empty());
    EXPECT_EQ(deny.commands_denied, std::vector<std::string>{"emit_to"});
}

} // namespace
} // namespace skiff::acl
