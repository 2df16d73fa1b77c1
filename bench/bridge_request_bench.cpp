// What the UI process does with each page command before it is dispatched: the depth-limited
// first pass that finds the command, the build of its arguments, and the caller's origin, parsed
// once per document and then looked up. Run: build/<dir>/skiff_bridge_bench
#include "core/bridge.hpp"
#include "core/caller_origin.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace {

const std::string request =
    R"({"cmd":"plugin:window|set_title","args":{"title":"双线s7服 - Vantorra - Morvik游戏"}})";
const skiff::detail::CommandSource source{
    "main", "https://www.morvik.example/vtra/client/game.php?a=1&is_client=1&domain=s7", true, 7,
    3};

// The floor: one plain parse of the request into JSON values.
void parse_request_once(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(skiff::Json::parse(request, nullptr, false));
}
BENCHMARK(parse_request_once);

// The bridge's way: the head first, then the arguments.
void read_head_then_arguments(benchmark::State& state) {
    const skiff::InvokeReply reply([](skiff::Result<skiff::Json>) {});
    const skiff::Caller caller{"main", "main", skiff::acl::Origin::local(), {}};
    for (auto _ : state) {
        auto head = skiff::detail::read_request_head(request);
        benchmark::DoNotOptimize(
            skiff::detail::parse_invocation(std::move(*head), caller, request, reply));
    }
}
BENCHMARK(read_head_then_arguments);

void parse_caller_origin(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(skiff::detail::caller_origin(source.frame_url));
}
BENCHMARK(parse_caller_origin);

void look_up_caller_origin(benchmark::State& state) {
    skiff::detail::CallerOrigins origins;
    for (auto _ : state)
        benchmark::DoNotOptimize(origins.of(source));
}
BENCHMARK(look_up_caller_origin);

} // namespace

BENCHMARK_MAIN();
