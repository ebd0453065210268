// Playing a scenario file without a display, as fast as the machine allows: what
// `kv20 --run FILE --headless` does, and what the tests and the examples' checks use.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "session/session.h"

namespace kv20::session {

struct HeadlessOptions {
    std::string gif_path;  // empty: no animation
};

inline constexpr int EXIT_ALL_HELD = 0;
inline constexpr int EXIT_CHECK_FAILED = 1;
inline constexpr int EXIT_BAD_FILE = 2;

// Reads and parses the file and loads the pictures its screen checks name (relative to the
// file's folder). On failure error holds "FILE:LINE: what is wrong" (or "FILE: ..." when the file
// itself cannot be read).
std::optional<Script> load_script(const std::string& path, std::string& error);

// Runs the file. Writes one line per failed check and last "scenario: N passed, M failed" to out;
// a bad file is reported on err before anything runs. Returns 0 when every check held, 1 when one
// failed (or a screenshot or the GIF could not be written), 2 for a file that cannot be read or
// has a bad line.
// What a script did when played headless to its end: the telemetry lines, the LCD it ended on and
// its checks. For comparing a recording's replay with what the window showed.
struct Replay {
    std::vector<std::string> lines;
    LcdFrame shown{};
    CheckReport report;
};
Replay replay_script(Script script);

int run_headless(const std::string& scenario_path, const HeadlessOptions& options,
                 std::ostream& out, std::ostream& err);

}  // namespace kv20::session
