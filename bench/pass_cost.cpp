// The work counted by bench/instructions.sh under callgrind, which counts only between the two
// toggles below (it runs with --collect-atstart=no), so set-up and tear-down are left out:
//   kv20_pass_cost pass SCREEN N   N whole passes (run_pass) of a screen in its typical moment,
//                                  resting: nothing changes, so nothing is drawn
//   kv20_pass_cost drawn SCREEN N  the same, each pass made to draw as after a change
//   kv20_pass_cost states N        every screen at every row of its list, editing or not: N
//                                  drawn passes and N resting ones of each, with a callgrind dump
//                                  after each run of N named "drawn|rest SCREEN CURSOR EDITING"
//   kv20_pass_cost hour SCREEN     an hour of a headless scenario resting on main or asi_setup
//   kv20_pass_cost day             24 hours of the headless scenario, timed (processor seconds)
//   kv20_pass_cost ramps FILE      the same for a scenario file (bench/day.scenario), timed
// Each prints the number of passes it ran, so the script can divide.
#include <valgrind/callgrind.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "core/host.h"
#include "core/power.h"
#include "formats/scenario.h"
#include "session/bench.h"
#include "session/run.h"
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

// N passes of the instrument as it stands, after two that let it settle: resting ones, or ones
// that each draw as a pass after a change does.
void count_passes(Instrument& in, std::uint64_t n, bool drawn) {
    NullHost host;
    run_pass(in, host);  // the first passes may still change the record
    run_pass(in, host);
    CALLGRIND_TOGGLE_COLLECT;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (drawn) forget_drawing(in);
        run_pass(in, host);
    }
    CALLGRIND_TOGGLE_COLLECT;
}

std::uint64_t passes_of(ScreenFn screen, std::uint64_t n, bool drawn) {
    Instrument in = bench::typical(screen);
    count_passes(in, n, drawn);
    return n;
}

// The highest row of each list screen (the log menu's with its take-off row shown); other screens
// have none.
int last_row(ScreenFn screen) {
    if (screen == screen_main_menu) return 5;
    if (screen == screen_asi_setup) return 13;
    if (screen == screen_log_menu) return 5;
    if (screen == screen_log_view) return 3;
    if (screen == screen_disp_setup) return 2;
    if (screen == screen_calibrate) return 1;
    return 0;
}

// Every screen at every row, editing or not where there are rows, each with a dump of its own.
std::uint64_t states(std::uint64_t n) {
    std::uint64_t count = 0;
    for (const NamedScreen& named : screens) {
        const int rows = last_row(named.screen);
        for (int cursor = 0; cursor <= rows; ++cursor) {
            for (int editing = 0; editing <= (rows > 0 ? 1 : 0); ++editing) {
                for (const bool drawn : {true, false}) {
                    Instrument in = bench::typical(named.screen);
                    in.cursor = static_cast<std::uint8_t>(cursor);
                    in.editing = static_cast<std::uint8_t>(editing);
                    in.settings.flight_detect_auto = 1;  // the log menu's take-off row
                    in.in_flight = named.screen == screen_log_busy ? 1 : 0;
                    // A full log on its pages.
                    for (int i = 0; i < FLIGHT_LOG_ENTRIES; ++i) {
                        in.flight_log.hours[i] = static_cast<std::uint8_t>(10 + i);
                        in.flight_log.minutes[i] = static_cast<std::uint8_t>(59 - i);
                    }
                    CALLGRIND_ZERO_STATS;
                    count_passes(in, n, drawn);
                    const std::string name = std::string(drawn ? "drawn " : "rest ") + named.name +
                                             " " + std::to_string(cursor) + " " +
                                             std::to_string(editing);
                    CALLGRIND_DUMP_STATS_AT(name.c_str());
                    std::printf("state %s\n", name.c_str());
                    ++count;
                }
            }
        }
    }
    return count;
}

// Plays a scenario through the headless session as the runner does; counts the passes.
std::uint64_t played_passes(const std::string& text, bool counted) {
    struct PassCount : session::BenchObserver {
        void pass_ended(session::SimTime, bool) override { ++passes; }
        std::uint64_t passes = 0;
    };
    session::Script script;
    script.name = "bench";
    script.steps = session::parse_scenario(text).steps;
    session::InstantPacer pacer;
    session::MemoryFiles files;
    session::RunPlan plan;
    plan.stop_when_played = true;
    session::Run run(pacer, files, std::move(script), plan);
    PassCount count;
    run.bench().add_observer(&count);
    const Instrument& in = run.bench().instrument();
    if (counted) CALLGRIND_TOGGLE_COLLECT;
    run.play();
    if (counted) CALLGRIND_TOGGLE_COLLECT;
    for (const NamedScreen& named : screens)
        if (named.screen == in.current_screen) std::printf("screen %s\n", named.name);
    return count.passes;
}

// Switched on, the sensor at a cruising reading, the keys that open the screen, then nothing until
// the last step.
std::uint64_t scenario_passes(const std::string& keys, std::uint64_t seconds, bool counted,
                              int sensor = 800) {
    return played_passes("0 on\n3 sensor " + std::to_string(sensor) + "\n" + keys +
                             std::to_string(seconds) + " expect-lamp dark\n",
                         counted);
}

// From the main screen: the menu, three items down to AIRSPEED SETUP, in, and nine rows down.
const char* const asi_setup_keys =
    "4 key push\n5 key cw\n5 key cw\n5 key cw\n6 key push\n"
    "7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n7 key cw\n";

int usage() {
    std::fprintf(
        stderr,
        "usage: kv20_pass_cost pass|drawn SCREEN N | states N | hour main|parked|asi_setup | "
        "day "
        "| ramps FILE\n");
    return 2;
}

void print_timed(std::uint64_t passes, std::clock_t start) {
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("passes %llu\nseconds %.3f\n", static_cast<unsigned long long>(passes), seconds);
}

}  // namespace
}  // namespace kv20

int main(int argc, char** argv) {
    using namespace kv20;
    if (argc == 4 && (std::strcmp(argv[1], "pass") == 0 || std::strcmp(argv[1], "drawn") == 0)) {
        const ScreenFn screen = screen_named(argv[2]);
        const long n = std::atol(argv[3]);
        if (screen == nullptr || n <= 0) return usage();
        const bool drawn = std::strcmp(argv[1], "drawn") == 0;
        std::printf("passes %llu\n", static_cast<unsigned long long>(
                                         passes_of(screen, static_cast<std::uint64_t>(n), drawn)));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "states") == 0) {
        const long n = std::atol(argv[2]);
        if (n <= 0) return usage();
        std::printf("states %llu\npasses %ld\n",
                    static_cast<unsigned long long>(states(static_cast<std::uint64_t>(n))), n);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "hour") == 0) {
        std::string keys;
        // Parked: on the ground with the sensor at rest, nothing on the main screen changes.
        const bool parked = std::strcmp(argv[2], "parked") == 0;
        if (std::strcmp(argv[2], "asi_setup") == 0) {
            keys = asi_setup_keys;
        } else if (std::strcmp(argv[2], "main") != 0 && !parked) {
            return usage();
        }
        std::printf("passes %llu\n", static_cast<unsigned long long>(
                                         scenario_passes(keys, 3600, true, parked ? 0 : 800)));
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "day") == 0) {
        const std::clock_t start = std::clock();
        print_timed(scenario_passes("", 86400, false), start);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "ramps") == 0) {
        std::ifstream file(argv[2], std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        if (!file) return usage();
        const std::clock_t start = std::clock();
        print_timed(played_passes(text.str(), false), start);
        return 0;
    }
    return usage();
}
