// Scenarios on the simulated clock, headless: 24 hours with the instrument on, and the cost of one
// simulated second in which the instrument only settles after its ticks.
#include <benchmark/benchmark.h>

#include <string>

#include "session/bench.h"
#include "session/scenario.h"
#include "session/session.h"

namespace kv20 {
namespace {

// Switched on, the sensor at a cruising reading, then nothing until the last step's time.
std::uint64_t run_seconds(std::uint64_t seconds) {
    const std::string text =
        "0 on\n3 sensor 800\n" + std::to_string(seconds) + " expect-lamp dark\n";
    session::Script script;
    script.name = "bench";
    script.steps = session::parse_scenario(text).steps;
    session::InstantPacer pacer;
    session::Bench bench(pacer, std::move(script));
    bench.stop_when_played = true;
    bench.run();
    return bench.line_count();
}

void scenario_24_hours_on(benchmark::State& state) {
    for (auto _ : state) {
        const std::uint64_t lines = run_seconds(86400);
        // The first pass after the splash sends a line at 2.4 s, then one comes with every second.
        if (lines != 86399) state.SkipWithError("a telemetry line went missing");
    }
}

void scenario_settled_second(benchmark::State& state) {
    constexpr std::uint64_t seconds = 3600;
    for (auto _ : state) benchmark::DoNotOptimize(run_seconds(seconds));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * seconds));
}

BENCHMARK(scenario_24_hours_on)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(scenario_settled_second)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv20
