// The time of one pass of the main flight screen (clear, then draw), averaged over many passes:
// the native figure that the web page's browser tests set their own beside.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/power.h"
#include "lcd/frame.h"
#include "screens/screens.h"

int main(int argc, char** argv) {
    const int passes = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (passes <= 0) {
        std::fprintf(stderr, "kv20_pass_time: the number of passes must be above 0\n");
        return 2;
    }
    kv20::Instrument in{};
    kv20::power_up_reset(in);
    in.current_screen = kv20::screen_main;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passes; ++i) {
        kv20::lcd_clear(in.frame);
        in.current_screen(in);
    }
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    std::printf("%.3f\n", took.count() / passes);
    return 0;
}
