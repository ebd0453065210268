// The program's command line: one table of options (each row its name, its value and its help,
// which --help and the manual page made from it list), read into what the user asked for, or
// the mistake.
//
//   const Result<CommandLine> asked = parse_command_line(command_line_arguments(argc, argv));
//   if (!asked) return usage_error(asked.error());       // "--rate: ... Try 'kv20 --help'."
//   if (!asked->answer.isEmpty()) return print(asked->answer);  // --help, --version
#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "link/bench_links.h"

namespace kv20::host {

// Exit codes: 0 done, 1 a failure while running, 2 a mistake on the command line.
inline constexpr int EXIT_USAGE = 2;

// One option of the command line.
struct OptionRow {
    const char* name;   // "run", given as --run
    const char* value;  // "FILE": the name of its value in the help; nullptr: it takes none
    const char* help;
};
// Every option but --help and --version, in the order the help lists them.
std::span<const OptionRow> command_line_options();

struct CommandLine {
    // --help or --version: the text to print on standard output, and nothing else to do.
    QString answer;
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

// arguments[0] is the program's name, as in argv. A mistake is one line that ends by pointing
// to --help; the program prints it after "kv20: " and exits with EXIT_USAGE.
Result<CommandLine> parse_command_line(const QStringList& arguments);

// argv as text that keeps every byte: UTF-8 is decoded, and each byte of anything else (a file
// name in Latin-1, say) becomes the lone surrogate U+DC80 + byte, which no text decodes to, so
// argument_bytes() gives the very bytes back.
QStringList command_line_arguments(int argc, const char* const* argv);
std::string argument_bytes(const QString& argument);

QString program_version();

}  // namespace kv20::host
