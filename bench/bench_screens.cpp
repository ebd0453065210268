// One pass of each screen, as the run loop does it: clear the frame, call the screen.
#include <benchmark/benchmark.h>

#include "typical.h"

namespace kv20 {
namespace {

// The instrument is built once, outside the timed loop, so what a screen changes in it carries
// over to the next iteration; clearing the frame is part of each figure.
void pass(benchmark::State& state, ScreenFn screen) {
    Instrument in = bench::typical(screen);
    for (auto _ : state) {
        lcd_clear(in.frame);
        in.current_screen(in);
        // Counts as a use of the frame, so the compiler can't drop the drawing as dead work.
        benchmark::DoNotOptimize(in.frame.bytes);
    }
}

// The second argument names the case, the third is passed as screen: pass/screen_main.
BENCHMARK_CAPTURE(pass, screen_main, screen_main);
BENCHMARK_CAPTURE(pass, screen_main_menu, screen_main_menu);
// typical() starts this screen with the cursor at 9, the others at 1.
BENCHMARK_CAPTURE(pass, screen_asi_setup, screen_asi_setup);
BENCHMARK_CAPTURE(pass, screen_zero_asi, screen_zero_asi);
BENCHMARK_CAPTURE(pass, screen_log_menu, screen_log_menu);
BENCHMARK_CAPTURE(pass, screen_log_view, screen_log_view);
BENCHMARK_CAPTURE(pass, screen_log_erase, screen_log_erase);
BENCHMARK_CAPTURE(pass, screen_log_busy, screen_log_busy);
BENCHMARK_CAPTURE(pass, screen_disp_setup, screen_disp_setup);
BENCHMARK_CAPTURE(pass, screen_contrast, screen_contrast);
BENCHMARK_CAPTURE(pass, screen_adc_values, screen_adc_values);
BENCHMARK_CAPTURE(pass, screen_calibrate, screen_calibrate);
BENCHMARK_CAPTURE(pass, screen_done, screen_done);
BENCHMARK_CAPTURE(pass, screen_flight_toggle, screen_flight_toggle);
BENCHMARK_CAPTURE(pass, screen_reset_distance, screen_reset_distance);
BENCHMARK_CAPTURE(pass, screen_max_airspeed, screen_max_airspeed);

}  // namespace
}  // namespace kv20
