// A digest of everything a headless run lets a user see, to show that a change to the drawing or
// the loop altered none of it:
//   kv20_digest [--seed N] [--seconds N] [--events] [SCENARIO]
// Without a file it plays a tour made up from the seed: keys, switches, sensor readings and the
// odd power cycle at random moments, long enough to reach every screen. It hashes every presented
// frame with its simulated time, every telemetry line, and every pass's changed flag and lamp, in
// the order they happen, and prints the hash with the counts; --events also prints each event with
// its own hash, so two runs' outputs can be compared line by line to find the first difference.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/instrument.h"
#include "formats/scenario.h"
#include "screens/screens.h"
#include "session/bench.h"
#include "session/run.h"
#include "session/session.h"

namespace kv20 {
namespace {

// 64-bit FNV-1a: small, stable across machines and runs.
struct Fnv {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= p[i];
            h *= 0x100000001b3ull;
        }
    }
    void add_u64(std::uint64_t v) { add(&v, sizeof v); }
};

std::uint64_t hash_of(const void* data, std::size_t n) {
    Fnv f;
    f.add(data, n);
    return f.h;
}

// What a run shows, as it happens.
struct Observer {
    std::function<void(session::SimTime time, const LcdFrame& frame)> present;
    std::function<void(session::SimTime time, const char* line)> line;
    std::function<void(session::SimTime time, bool changed, bool lamp, ScreenFn screen)> pass;
};

// The only place that knows the headless session's interface: plays the script from power-off to
// its end and tells the observer of every frame, line and pass. Returns the failed checks.
int play_headless(session::Script script, const Observer& observer) {
    class Listener : public session::BenchObserver {
      public:
        Listener(const session::Run& run, const Observer& o) : run_(run), observer_(o) {}
        void presented(session::SimTime time, const LcdFrame& frame) override {
            observer_.present(time, frame);
        }
        void line_added(const std::string& line, const session::TelemetryRecord&) override {
            observer_.line(run_.bench().now(), line.c_str());
        }
        void pass_ended(session::SimTime time, bool changed) override {
            const session::Bench& bench = run_.bench();
            observer_.pass(time, changed, bench.lamp_is_lit(), bench.instrument().current_screen);
        }

      private:
        const session::Run& run_;
        const Observer& observer_;
    };

    // Played as every host plays a run.
    session::InstantPacer pacer;
    session::MemoryFiles files;
    session::RunPlan plan;
    plan.stop_when_played = true;
    session::Run run(pacer, files, std::move(script), plan);
    if (const Status ready = run.set_up(); !ready) {
        std::fprintf(stderr, "kv20_digest: %s\n", ready.error().c_str());
        return 1;
    }
    Listener listener(run, observer);
    run.bench().add_observer(&listener);
    run.on_bench = [&](session::Bench& next) { next.add_observer(&listener); };
    run.play();
    return run.bench().session().report().failed;
}

// A deterministic random tour: mostly keys, now and then a switch, a new reading or a power cycle.
std::string random_tour(std::uint64_t seed, std::uint64_t seconds) {
    std::uint64_t state = seed * 6364136223846793005ull + 1442695040888963407ull;
    auto next = [&](std::uint32_t bound) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state >> 33) % bound);
    };
    static const char* const keys[] = {"push", "cw", "ccw", "f1", "f2"};
    std::ostringstream out;
    out << "0 on\n3 sensor 700\n";
    std::uint64_t tenths = 40;
    bool calibrate = false;
    bool keyfast = false;
    while (tenths < seconds * 10) {
        const std::string t = session::format_time(tenths * 100);
        const std::uint32_t pick = next(1000);
        if (pick < 700) {
            out << t << " key " << keys[next(5)] << '\n';
        } else if (pick < 850) {
            out << t << " sensor " << next(4096) << '\n';
        } else if (pick < 900) {
            out << t << " airspeed " << next(200) << " mph\n";
        } else if (pick < 940) {
            calibrate = !calibrate;
            out << t << " switch calibrate " << (calibrate ? "on" : "off") << '\n';
        } else if (pick < 980) {
            keyfast = !keyfast;
            out << t << " switch keyfast " << (keyfast ? "on" : "off") << '\n';
        } else if (pick < 995) {
            // A stretch left alone: the flight timer, the distance and the telemetry run on.
            tenths += 600 + next(3000);
            continue;
        } else {
            out << t << " off\n" << session::format_time((tenths + 20) * 100) << " on\n";
            tenths += 50;
            continue;
        }
        tenths += 1 + next(15);
    }
    out << seconds << " off\n";
    return out.str();
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s [--seed N] [--seconds N] [--events] [SCENARIO]\n", self);
    return 2;
}

}  // namespace
}  // namespace kv20

int main(int argc, char** argv) {
    using namespace kv20;
    std::uint64_t seed = 1;
    std::uint64_t seconds = 4 * 3600;
    bool events = false;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seed" || arg == "--seconds") && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long long v = std::strtoull(argv[++i], &end, 10);
            if (*end != '\0' || argv[i][0] == '\0' ||
                (arg == "--seconds" && (v == 0 || v > 900000))) {
                std::fprintf(stderr, "%s: %s wants a whole number%s, not \"%s\"\n", argv[0],
                             arg.c_str(), arg == "--seconds" ? " from 1 to 900000" : "", argv[i]);
                return 2;
            }
            (arg == "--seed" ? seed : seconds) = v;
        } else if (arg == "--events") {
            events = true;
        } else if (!arg.empty() && arg[0] != '-' && file.empty()) {
            file = arg;
        } else {
            return usage(argv[0]);
        }
    }

    std::string text;
    if (file.empty()) {
        text = random_tour(seed, seconds);
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read the scenario file %s\n", argv[0], file.c_str());
            return 2;
        }
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    session::ParseResult parsed = session::parse_scenario(text);
    if (parsed.error) {
        std::fprintf(stderr, "%s: %s:%d: %s\n", argv[0], file.empty() ? "tour" : file.c_str(),
                     parsed.error->line, parsed.error->what.c_str());
        return 2;
    }
    // Pictures are not loaded here; what the screen shows is in the digest anyway.
    std::erase_if(parsed.steps, [](const session::Step& step) {
        return step.verb == session::Verb::expect_screen || step.verb == session::Verb::screenshot;
    });
    session::Script script;
    script.name = file.empty() ? "tour" : file;
    script.steps = std::move(parsed.steps);

    Fnv digest;
    std::uint64_t frames = 0, lines = 0, passes = 0, changed_passes = 0;
    std::set<ScreenFn> screens;
    Observer observer;
    observer.present = [&](session::SimTime time, const LcdFrame& frame) {
        ++frames;
        const std::uint64_t h = hash_of(frame.bytes, sizeof frame.bytes);
        digest.add("F", 1);
        digest.add_u64(time);
        digest.add_u64(h);
        if (events) {
            std::printf("%llu frame %016llx\n", static_cast<unsigned long long>(time),
                        static_cast<unsigned long long>(h));
        }
    };
    observer.line = [&](session::SimTime time, const char* line) {
        ++lines;
        digest.add("L", 1);
        digest.add_u64(time);
        digest.add(line, std::strlen(line) + 1);
        if (events) std::printf("%llu line %s\n", static_cast<unsigned long long>(time), line);
    };
    observer.pass = [&](session::SimTime time, bool changed, bool lamp, ScreenFn screen) {
        ++passes;
        changed_passes += changed ? 1 : 0;
        screens.insert(screen);
        const char flags[2] = {static_cast<char>(changed), static_cast<char>(lamp)};
        digest.add("P", 1);
        digest.add_u64(time);
        digest.add(flags, 2);
        if (events) {
            std::printf("%llu pass %d %d\n", static_cast<unsigned long long>(time), changed ? 1 : 0,
                        lamp ? 1 : 0);
        }
    };
    const int failed = play_headless(std::move(script), observer);

    static const ScreenFn all_screens[] = {
        screen_main,       screen_main_menu,     screen_asi_setup,      screen_zero_asi,
        screen_log_menu,   screen_log_view,      screen_log_erase,      screen_log_busy,
        screen_disp_setup, screen_contrast,      screen_adc_values,     screen_calibrate,
        screen_done,       screen_flight_toggle, screen_reset_distance, screen_max_airspeed};
    int visited = 0;
    for (ScreenFn s : all_screens) visited += screens.count(s) != 0 ? 1 : 0;
    std::printf(
        "digest %016llx: %llu frames, %llu lines, %llu passes (%llu changed), %d of %zu "
        "screens, %d failed checks\n",
        static_cast<unsigned long long>(digest.h), static_cast<unsigned long long>(frames),
        static_cast<unsigned long long>(lines), static_cast<unsigned long long>(passes),
        static_cast<unsigned long long>(changed_passes), visited,
        sizeof all_screens / sizeof all_screens[0], failed);
    return failed == 0 ? 0 : 1;
}
