// The work every page command and every local page pays for: the access check, the URL parse of
// the caller, and an asset look-up; and the access table that start-up builds once.
// Run: build/<dir>/vantorra_bench
#include "access/access_table.hpp"
#include "asset_table.hpp"
#include "skiff/acl.hpp"
#include "skiff/url.hpp"

#include <benchmark/benchmark.h>

namespace {

const skiff::acl::Authority& authority() {
    static auto table = vantorra::build_access_table("www.morvik.example");
    static auto built =
        skiff::acl::build_access_authority(std::move(table.manifests), std::move(table.resolved));
    return built;
}

void check_allowed_remote_command(benchmark::State& state) {
    auto origin = skiff::acl::Origin::remote(
        *skiff::Url::parse("https://www.morvik.example/vtra/client/game.php?is_client=1"));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            skiff::acl::check_command(authority(), "plugin:window|title", "main", "main", origin));
}
BENCHMARK(check_allowed_remote_command);

void check_refused_foreign_command(benchmark::State& state) {
    auto origin = skiff::acl::Origin::remote(*skiff::Url::parse("https://localhost:8443/x"));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            skiff::acl::check_command(authority(), "plugin:shell|open", "main", "main", origin));
}
BENCHMARK(check_refused_foreign_command);

// Start-up's share: the whole access table, manifests and grants, compiled patterns included;
// then the same joined into the authority, with the check's index.
void build_access_table(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vantorra::build_access_table("www.morvik.example"));
}
BENCHMARK(build_access_table)->Unit(benchmark::kMicrosecond);

void build_access_authority(benchmark::State& state) {
    for (auto _ : state) {
        auto table = vantorra::build_access_table("www.morvik.example");
        benchmark::DoNotOptimize(skiff::acl::build_access_authority(std::move(table.manifests),
                                                                    std::move(table.resolved)));
    }
}
BENCHMARK(build_access_authority)->Unit(benchmark::kMicrosecond);

void parse_caller_url(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            skiff::Url::parse("https://www.morvik.example/vtra/client/game.php?a=1&is_client=1"
                              "&domain=s7#top"));
}
BENCHMARK(parse_caller_url);

void get_asset(benchmark::State& state) {
    vantorra::AssetTable assets;
    for (auto _ : state)
        benchmark::DoNotOptimize(assets.get("/index.html"));
}
BENCHMARK(get_asset);

void miss_asset(benchmark::State& state) {
    vantorra::AssetTable assets;
    for (auto _ : state)
        benchmark::DoNotOptimize(assets.get("/index.htm"));
}
BENCHMARK(miss_asset);

} // namespace

BENCHMARK_MAIN();
