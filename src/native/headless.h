// Playing scenario files without a display, as fast as the machine allows: what
// `kv20 --run FILE --headless` does, and what the tests and the examples' checks use.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "formats/gif.h"
#include "session/bench.h"
#include "session/run_files.h"
#include "session/script_loader.h"
#include "session/session.h"

namespace kv20::session {

struct HeadlessOptions {
    std::string gif_path;  // empty: no animation (one run only)
    // A student's inputs for each run, by its place among the files ("" or none left: no
    // student), given as by hand while that lesson plays.
    std::vector<std::string> student_paths;
    std::string lines_path;   // empty: the telemetry lines are not written
    std::string report_path;  // empty: no JUnit report
    std::string record_path;  // empty: not recorded (one run only)
    int gif_scale = GIF_SCALE_DEFAULT;
};

inline constexpr int EXIT_ALL_HELD = 0;
inline constexpr int EXIT_CHECK_FAILED = 1;
inline constexpr int EXIT_BAD_FILE = 2;

// What one headless run is told as it plays, with the simulated time of each.
struct RunHooks {
    std::function<void(SimTime, const LcdFrame&)> frame;
    std::function<void(SimTime, const std::string&)> line;
    std::function<void(SimTime, const std::string&)> caption;
    // Every failed check as it happens, "FILE:LINE: expected ..., got ...".
    std::function<void(const std::string&)> failure;
    bool keep_lines = false;
    // Something the run wrote did not reach its file (a recording).
    std::function<void(const std::string&)> problem;
};
// What a run came to: its checks, when it ended, the LCD it ended on and (if kept) its lines.
struct Replay {
    std::vector<std::string> lines;
    LcdFrame shown{};
    CheckReport report;
    SimTime end = 0;
};
// Plays the script from power-up to its end: the one place that makes the instrument's host and
// the session for a run as fast as the machine allows. Its files are where screenshots go.
Replay play_script(Script script, const RunHooks& hooks, RunFiles& files, const RunPlan& plan = {});
// The same with the lines kept and the files on the disk: for comparing a recording's replay with
// what the window showed.
Replay replay_script(Script script);

// Runs the files one after another, each from power-up, each with its student if it has one. Writes
// one line per failed check and a summary line per file to out ("scenario: N passed, M failed" for
// a single file, "scenario FILE: ..." for several); a bad file is reported on err before anything
// runs and is not played. Returns the worst of the files: 0 when every check held, 1 when one
// failed (or a screenshot, the GIF, the lines or the report could not be written), 2 for a file
// that cannot be read or has a bad line.
int run_headless(const std::vector<std::string>& scenario_paths, const HeadlessOptions& options,
                 std::ostream& out, std::ostream& err);
int run_headless(const std::string& scenario_path, const HeadlessOptions& options,
                 std::ostream& out, std::ostream& err);

}  // namespace kv20::session
