// 24 simulated hours of the whole instrument through the scripted host, one pass per tick.
#include <benchmark/benchmark.h>

#include "support/script_host.h"

namespace kv20 {
namespace {

// The script sits in on_pump, which runs while press_on() is in progress: 864000 ticks, then
// press_off(), and the line count is checked once press_on() has returned.
void day_of_flying(benchmark::State& state) {
    for (auto _ : state) {
        Instrument in{};
        test::ScriptHost host(in);
        host.keep_lines = false;
        std::uint64_t ticked = 0;
        host.on_pump = [&](test::ScriptHost& h) {
            if (h.presents == 1) {
                h.slide(1000);
                h.instrument().settings.flight_detect_auto = 1;
            }
            // Ticks are held back until a pass has been counted.
            if (h.passes() == 0) return;
            if (ticked < 864000) {
                h.tick();
                ++ticked;
            } else {
                h.press_off();
            }
        };
        host.press_on();
        // 864000 ticks for 86400 lines makes ten ticks to a line.
        if (host.line_count != 86400) state.SkipWithError("a telemetry line went missing");
        benchmark::DoNotOptimize(in.flight_hour);
    }
}

BENCHMARK(day_of_flying)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kv20
