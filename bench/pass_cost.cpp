// The work counted by bench/instructions.sh under callgrind, which counts only between the two
// toggles below (it runs with --collect-atstart=no), so set-up and tear-down are left out:
//   kv20_pass_cost pass SCREEN N   N whole passes (run_pass) of a screen in its typical moment
//   kv20_pass_cost hour SCREEN     an hour of a headless scenario resting on main or asi_setup
//   kv20_pass_cost day             24 hours of the headless scenario, timed (processor seconds)
// Each prints the number of passes it ran, so the script can divide.
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/host.h"
#include "core/power.h"
#include "session/bench.h"
#include "session/scenario.h"
#include "session/session.h"
#include "typical.h"

namespace kv20 {
namespace {

struct NamedScreen {
    const char* name;
    ScreenFn screen;
};

constexpr NamedScreen screens[] = {
    {"main", screen_main},
    {"main_menu", screen_main_menu},
    {"asi_setup", screen_asi_setup},
    {"zero_asi", screen_zero_asi},
    {"log_menu", screen_log_menu},
    {"log_view", screen_log_view},
    {"log_erase", screen_log_erase},
    {"log_busy", screen_log_busy},
    {"disp_setup", screen_disp_setup},
    {"contrast", screen_contrast},
    {"adc_values", screen_adc_values},
    {"calibrate", screen_calibrate},
    {"done", screen_done},
    {"flight_toggle", screen_flight_toggle},
    {"reset_distance", screen_reset_distance},
    {"max_airspeed", screen_max_airspeed},
};

ScreenFn screen_named(const char* name) {
    for (const NamedScreen& s : screens)
        if (std::strcmp(s.name, name) == 0) return s.screen;
    return nullptr;
}

// A host that shows nothing: what is left is the instrument's own pass.
class NullHost : public InstrumentHost {
  public:
    void present_lcd() override {}
    void pump_messages() override {}
    void lcd_view_hide() override {}
    void lcd_view_show() override {}
    void lamp_show(bool) override {}
    void comm_append(const char*) override {}
    bool factory_switch() override { return true; }
    bool fast_switch() override { return false; }
};

std::uint64_t passes_of(ScreenFn screen, std::uint64_t n) {
    Instrument in = bench::typical(screen);
    NullHost host;
    run_pass(in, host);  // the first pass may still change the record
    CALLGRIND_TOGGLE_COLLECT;
    for (std::uint64_t i = 0; i < n; ++i) run_pass(in, host);
    CALLGRIND_TOGGLE_COLLECT;
    return n;
}

// Switched on, the sensor at a cruising reading, the keys that open the screen, then nothing until
// the last step. Plays through the headless session as the runner does; counts the passes.
std::uint64_t scenario_passes(const std::string& keys, std::uint64_t seconds, bool counted) {
    const std::string text =
        "0 on\n3 sensor 800\n" + keys + std::to_string(seconds) + " expect-lamp dark\n";
    struct PassCount : session::BenchObserver {
        void pass_ended(session::SimTime, bool) override { ++passes; }
        std::uint64_t passes = 0;
    };
    session::Script script;
    script.name = "bench";
    script.steps = session::parse_scenario(text).steps;
    session::InstantPacer pacer;
    session::MemoryFiles files;
    session::Bench rig(pacer, files, std::move(script));
    PassCount count;
    rig.add_observer(&count);
    rig.stop_when_played = true;
    const Instrument& in = rig.instrument();
    if (counted) CALLGRIND_TOGGLE_COLLECT;
    rig.run();
    if (counted) CALLGRIND_TOGGLE_COLLECT;
    for (const NamedScreen& named : screens)
        if (named.screen == in.current_screen) std::printf("screen %s\n", named.name);
    return count.passes;
}

// From the main screen: the menu, three items down to AIRSPEED SETUP, in, and nine rows down.
const char* const asi_setup_keys =
    "4 key push\n5 key cw\n5 key cw\n5 key cw\n6 key push\n"
    "7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n";

int usage() {
    std::fprintf(stderr, "usage: kv20_pass_cost pass SCREEN N | hour main|asi_setup | day\n");
    return 2;
}

}  // namespace
}  // namespace kv20

int main(int argc, char** argv) {
    using namespace kv20;
    if (argc == 4 && std::strcmp(argv[1], "pass") == 0) {
        const ScreenFn screen = screen_named(argv[2]);
        const long n = std::atol(argv[3]);
        if (screen == nullptr || n <= 0) return usage();
        std::printf("passes %llu\n", static_cast<unsigned long long>(
                                         passes_of(screen, static_cast<std::uint64_t>(n))));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "hour") == 0) {
        std::string keys;
        if (std::strcmp(argv[2], "asi_setup") == 0) {
            keys = asi_setup_keys;
        } else if (std::strcmp(argv[2], "main") != 0) {
            return usage();
        }
        std::printf("passes %llu\n",
                    static_cast<unsigned long long>(scenario_passes(keys, 3600, true)));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "day") == 0) {
        const std::clock_t start = std::clock();
        const std::uint64_t passes = scenario_passes("", 86400, false);
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        std::printf("passes %llu\nseconds %.3f\n", static_cast<unsigned long long>(passes),
                    seconds);
        return 0;
    }
    return usage();
}
