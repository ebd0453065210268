// What a run's checks came to: each check's verdict with what the student was asked and shown, the
// counts, the failures' lines. The session fills it in; the headless output, the JUnit report, the
// window and the page say it.
#pragma once

#include <string>
#include <vector>

#include "formats/scenario.h"

namespace kv20::session {

// A hint a wait showed, for the report: the hint's line, when it showed, what it said.
struct ShownHint {
    int line = 0;
    SimTime at = 0;
    std::string text;
};

// One check as it came out, for a report that lists every check.
struct CheckResult {
    int line = 0;
    Verb verb = Verb::expect_line;
    bool passed = false;
    std::string message;  // what failed, without "FILE:LINE: "
    // Simulated time from the step's time to its verdict: what a wait waited, what a flashing
    // lamp took to show both phases; nothing for a check that looks once.
    SimTime took = 0;
    // A wait's hints shown while it waited.
    std::vector<ShownHint> hints;
    // The lesson's caption on view when the check was given (not a hint standing in for it).
    std::string caption;
    // A failure in one sentence for the student: what the lesson asked for, what the instrument
    // showed, in words rather than fonts and pixels.
    std::string for_student;
    // How often the student tried the check: more than 1 when its step was tried again.
    int attempts = 1;
};

struct CheckReport {
    int passed = 0;
    int failed = 0;
    // Every check in the order given, and every screenshot that could not be written (which
    // counts as a failed check: the run did not do what the file asked).
    std::vector<CheckResult> checks;
    // One line per failed check or failed screenshot, "FILE:LINE: expected ..., got ...".
    std::vector<std::string> failures;
    bool screenshot_failed = false;
    // How many times a step of the lesson was tried again on the way to this report.
    int tries = 0;
};

}  // namespace kv20::session
