// Scenarios on the simulated clock, headless: 24 hours with the instrument on, the cost of one
// simulated second in which the instrument only settles after its ticks, a day of flights written
// with ramps, and what a text check costs.
#include <benchmark/benchmark.h>

#include <string>

#include "formats/scenario.h"
#include "lcd/text.h"
#include "lcd_text/text_search.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "session/bench.h"
#include "session/run.h"
#include "session/session.h"

namespace kv20 {
namespace {

// A run that ends once its script has been played, as a headless one does.
session::RunPlan played() {
    session::RunPlan plan;
    plan.stop_when_played = true;
    return plan;
}

// Switched on, the sensor at a cruising reading, then nothing until the last step's time.
std::uint64_t run_seconds(std::uint64_t seconds) {
    const std::string text =
        "0 on\n3 sensor 800\n" + std::to_string(seconds) + " expect-lamp dark\n";
    session::Script script;
    script.name = "bench";
    script.steps = session::parse_scenario(text).steps;
    session::InstantPacer pacer;
    session::MemoryFiles files;
    session::Run run(pacer, files, std::move(script), played());
    run.play();
    return run.bench().line_count();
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

// An hour of the same with a text check every second: set beside scenario_settled_second, the
// difference is what the checks cost a run.
void scenario_settled_second_with_text_check(benchmark::State& state) {
    constexpr std::uint64_t seconds = 3600;
    std::string text = "0 on\n3 sensor 800\n";
    for (std::uint64_t t = 4; t <= seconds; ++t) text += std::to_string(t) + " expect-text mph\n";
    session::Script script;
    script.name = "bench";
    script.steps = session::parse_scenario(text).steps;
    for (auto _ : state) {
        session::InstantPacer pacer;
        session::MemoryFiles files;
        session::Run run(pacer, files, script, played());
        run.play();
        if (run.bench().session().report().passed != static_cast<int>(seconds - 3)) {
            state.SkipWithError("a text check failed");
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * seconds));
}

// One text check on the main flight screen: found near the end of the search, and not found at
// all (every font at every place).
void text_check(benchmark::State& state, const char* text, bool shown) {
    LcdFrame frame{};
    text_normal(frame, 66, 0, "D  0.0", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    text_normal(frame, 66, 8, "T00:00", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    text_big(frame, 0, 3, " 75");
    text_normal(frame, 68, 19, "mph", TEXT_DOUBLE_HEIGHT, 1, TEXT_PLAIN);
    for (auto _ : state) {
        if (session::lcd_shows_text(frame, text) != shown) state.SkipWithError("wrong answer");
    }
}
void text_check_found(benchmark::State& state) {
    text_check(state, "75", true);
}
void text_check_missing(benchmark::State& state) {
    text_check(state, "EXIT", false);
}

// A day of eight flights as a lesson writes it with ramps (bench/day.scenario).
void scenario_day_with_ramps(benchmark::State& state) {
    session::MemoryFiles files;
    session::DiskFiles disk;
    const auto script =
        session::load_script(std::string(KV20_SOURCE_DIR) + "/bench/day.scenario", disk);
    if (!script) {
        state.SkipWithError(script.error().c_str());
        return;
    }
    state.counters["lines"] = static_cast<double>(script->steps.back().line);
    for (auto _ : state) {
        const session::Replay run = session::play_script(*script, {}, files);
        if (run.report.failed != 0) state.SkipWithError("a check of the day failed");
    }
}

BENCHMARK(scenario_24_hours_on)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(scenario_settled_second)->Unit(benchmark::kMillisecond);
BENCHMARK(scenario_settled_second_with_text_check)->Unit(benchmark::kMillisecond);
BENCHMARK(text_check_found)->Unit(benchmark::kMicrosecond);
BENCHMARK(text_check_missing)->Unit(benchmark::kMicrosecond);
BENCHMARK(scenario_day_with_ramps)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kv20
