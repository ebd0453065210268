// The program's command line: what the user asked for, or what to print and the exit code when
// the program should not open its window at all (help, version, a mistake).
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "link/bench_links.h"

namespace kv20::host {

// Exit codes: 0 done, 1 a failure while running, 2 a mistake on the command line.
inline constexpr int EXIT_USAGE = 2;

struct CommandLine {
    // Switch the instrument on as the window opens, as a click on "ON" would.
    bool switch_on = false;
    bool busy_loop = false;
    link::LinkOptions links;
    // Scenarios: play FILE (in the window, or with headless as fast as it can without one),
    // write its animation, record the session into a file, run the clock at a rate. Headless
    // without a file runs the instrument in real time with no display, for its links.
    // File names are the bytes given, whatever the locale makes of them.
    std::string run_file;
    bool headless = false;
    std::string gif_file;
    std::string record_file;
    double rate = 1.0;
    // More of the same: every --run (several only with headless), the student's inputs for each
    // (by the run's place; "" for a run without one), the telemetry lines with their times, a
    // JUnit report, the animation's scale.
    std::vector<std::string> run_files;
    std::vector<std::string> student_files;
    std::string lines_file;
    std::string report_file;
    int gif_scale = 2;
    // Whether the window runs on the session's clock (everything but --busy-loop).
    bool session_clock() const { return !busy_loop; }
};

struct CommandLineResult {
    CommandLine options;
    // Whether the program ends here, printing message (to standard output when the exit code is 0,
    // to standard error otherwise) and returning exit_code.
    bool done = false;
    int exit_code = 0;
    QString message;
};

// arguments[0] is the program's name, as in argv.
CommandLineResult parse_command_line(const QStringList& arguments);

// argv as text that keeps every byte: UTF-8 is decoded, and each byte of anything else (a file
// name in Latin-1, say) becomes the lone surrogate U+DC80 + byte, which no text decodes to, so
// argument_bytes() gives the very bytes back.
QStringList command_line_arguments(int argc, const char* const* argv);
std::string argument_bytes(const QString& argument);

QString program_version();

}  // namespace kv20::host
