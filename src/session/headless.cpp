/*
 * Loads scenario files, plays each on its own Bench with an InstantPacer, and turns the outcomes
 * into text, optional files and one exit code. run_headless loads every script first, then hands
 * each good one to run_one, which sets up hooks for the outputs asked for and calls play_script.
 * There a RunListener passes what the bench shows and says on to those hooks. The stream for the
 * telemetry lines is shared by all the runs of one call, and each run leaves its result in a
 * RunRecord for the JUnit report.
 */
#include "session/headless.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "session/bench.h"
#include "session/gif.h"
#include "session/junit.h"
#include "session/picture.h"
#include "session/whole_file.h"

namespace kv20::session {

namespace {

// The error set here carries no path; read_and_parse puts the path in front of it.
std::optional<std::string> read_file(const std::string& path, std::string& error) {
    WholeFile file = read_whole_file(path, SCENARIO_FILE_MAX_BYTES);
    if (file.folder) {
        error = "is a folder, not a scenario file";
    } else if (!file.bytes) {
        error = file_problem(file);
    }
    // bytes is a member of file, so a plain return would copy the whole text; the move hands it
    // over.
    return std::move(file.bytes);
}

// The file read and parsed; on failure error says "FILE: ..." or "FILE:LINE: ...".
std::optional<ParseResult> read_and_parse(const std::string& path, std::string& error) {
    std::string why;
    const auto text = read_file(path, why);
    if (!text) {
        error = printable(path) + ": " + why;
        return std::nullopt;
    }
    ParseResult parsed = parse_scenario(*text);
    if (parsed.error) {
        error =
            printable(path) + ":" + std::to_string(parsed.error->line) + ": " + parsed.error->what;
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

// Loading stops at the first problem and gives nothing back, so a script that is returned has
// every picture its steps compare with. Playing it needs no picture file any more.
std::optional<Script> load_script(const std::string& path, std::string& error) {
    auto read = read_and_parse(path, error);
    if (!read) return std::nullopt;
    ParseResult& parsed = *read;
    std::string why;
    Script script;
    script.name = path;
    // For a bare file name this is empty, and joining it with a picture's name gives that name
    // alone, looked up in the working directory. An absolute picture path replaces the folder when
    // joined.
    script.folder = std::filesystem::path(path).parent_path().string();
    script.steps = std::move(parsed.steps);
    for (Step& step : script.steps) {
        if (!step.compares_screen()) continue;
        const std::filesystem::path picture = std::filesystem::path(script.folder) / step.text;
        // With an error code exists() does not throw; a path that cannot be examined gives false
        // and is reported as missing.
        std::error_code ec;
        if (!std::filesystem::exists(picture, ec)) {
            error = printable(path) + ":" + std::to_string(step.line) + ": picture " +
                    printable(step.text) + " is missing (looked for " +
                    printable(picture.string()) + ")";
            return std::nullopt;
        }
        const auto frame = read_lcd_picture(picture.string(), why, step.region);
        if (!frame) {
            error = printable(path) + ":" + std::to_string(step.line) + ": picture " +
                    printable(step.text) + ": " + why;
            return std::nullopt;
        }
        // The index must be taken before the push_back, when the size is still the place the new
        // picture will get. Two steps naming the same picture each load and keep their own copy,
        // which may differ by region.
        step.picture = static_cast<int>(script.pictures.size());
        script.pictures.push_back(*frame);
    }
    return script;
}

// The first step that is not an input refuses the whole file, with its line and verb in the error.
std::optional<std::vector<Step>> load_student(const std::string& path, std::string& error) {
    auto read = read_and_parse(path, error);
    if (!read) return std::nullopt;
    ParseResult& parsed = *read;
    for (const Step& step : parsed.steps) {
        if (step.is_input()) continue;
        error = printable(path) + ":" + std::to_string(step.line) +
                ": a student's file holds only inputs "
                "(on, off, key, switch, sensor, airspeed), not " +
                std::string(verb_name(step.verb));
        return std::nullopt;
    }
    return std::move(parsed.steps);
}

namespace {

// What a headless run hands on as it plays: each with the bench's simulated time.
class RunListener : public BenchObserver {
  public:
    // Both references are kept, so the bench and the hooks must outlive the listener; play_script
    // sees to that by its order of declarations.
    RunListener(const Bench& bench, const RunHooks& hooks) : bench_(bench), hooks_(hooks) {}
    void presented(SimTime time, const LcdFrame& frame) override {
        if (hooks_.frame) hooks_.frame(time, frame);
    }
    void line_added(const std::string& line, const TelemetryRecord&) override {
        if (hooks_.keep_lines) lines.push_back(line);
        // The bench's call brings no time with it, so the bench's clock is read while the line is
        // being added.
        if (hooks_.line) hooks_.line(bench_.now(), line);
    }
    void caption_changed(const std::string& text) override {
        if (hooks_.caption) hooks_.caption(bench_.now(), text);
    }
    std::vector<std::string> lines;

  private:
    const Bench& bench_;
    const RunHooks& hooks_;
};

}  // namespace

// The bench runs to its end inside this call, so hooks may refer to the caller's locals. The lines
// in the result are filled only when hooks.keep_lines is set; hooks.line works without it.
Replay play_script(Script script, const RunHooks& hooks) {
    InstantPacer pacer;
    Bench bench(pacer, std::move(script));
    bench.stop_when_played = true;
    Session& session = bench.session();
    session.write_picture = write_lcd_png;
    RunListener listener(bench, hooks);
    // The listener has to be in place before run(), or it would miss what the run shows.
    bench.add_observer(&listener);
    bench.run();
    return {std::move(listener.lines), bench.frame(), session.report(), session.now()};
}

Replay replay_script(Script script) {
    RunHooks hooks;
    hooks.keep_lines = true;
    return play_script(std::move(script), hooks);
}

// Milliseconds become seconds with one decimal, or two when the time is not a whole tenth; the
// last digit is cut, not rounded. 12300 gives "12.3", 12340 and 12345 both give "12.34", and 12305
// gives "12.30".
std::string timed_line(SimTime time, const std::string& line) {
    std::string t = std::to_string(time / 1000) + "." + std::to_string(time % 1000 / 100);
    if (time % 100 != 0) t += std::to_string(time % 100 / 10);
    return t + " " + line + "\n";
}

std::string LineFile::open(const std::string& path) {
    // Binary mode keeps each line's end a single '\n' on every platform; what the file held before
    // is dropped.
    file_.open(path, std::ios::binary | std::ios::trunc);
    if (!file_) return std::strerror(errno);
    return {};
}

// Each line reaches the file at once, so a window closed any way loses none.
void LineFile::line_added(const std::string& line, const TelemetryRecord&) {
    file_ << timed_line(bench_.now(), line) << std::flush;
}

namespace {

struct Outputs {
    std::ofstream lines;
    FrameLog frames;
    bool trouble = false;
};

// Plays one loaded file with the outputs asked for; returns its exit code.
int run_one(Script script, const HeadlessOptions& options, bool several, Outputs& outputs,
            RunRecord& record, std::ostream& out, std::ostream& err) {
    script.name = record.file;
    RunHooks hooks;
    const bool gif = !options.gif_path.empty();
    if (gif) {
        hooks.frame = [&](SimTime t, const LcdFrame& f) { outputs.frames.add(t, f); };
        hooks.caption = [&](SimTime t, const std::string& c) { outputs.frames.caption(t, c); };
    }
    // The stream is closed both when no lines were asked for and when opening it failed; either
    // way the scenario still plays, without this hook.
    if (outputs.lines.is_open()) {
        // All runs write to one file and each starts its times anew, so a heading tells where the
        // next one begins.
        if (several) outputs.lines << "# " << record.file << '\n';
        hooks.line = [&](SimTime t, const std::string& line) {
            outputs.lines << timed_line(t, line);
        };
    }
    const Replay run = play_script(std::move(script), hooks);
    // Copied before the outputs are dealt with: a GIF that cannot be written changes the exit
    // code, but not the record.
    record.report = run.report;
    for (const std::string& failure : run.report.failures) out << failure << '\n';
    bool trouble = run.report.failed > 0 || run.report.screenshot_failed;
    if (gif) {
        const std::string gif_error =
            write_gif(options.gif_path, outputs.frames, run.end, options.gif_scale);
        if (!gif_error.empty()) {
            err << options.gif_path << ": cannot write the animation: " << gif_error << '\n';
            trouble = true;
        }
    }
    // One file gives "scenario: 3 passed, 1 failed"; with several the name is added, as in
    // "scenario a.txt: 3 passed, 1 failed".
    out << "scenario" << (several ? " " + record.file : std::string()) << ": " << run.report.passed
        << " passed, " << run.report.failed << " failed\n";
    out.flush();
    return trouble ? EXIT_CHECK_FAILED : EXIT_ALL_HELD;
}

}  // namespace

// The result is the worst code met, which relies on the codes rising with severity: 0, 1, 2. A bad
// file does not keep the good ones from running.
int run_headless(const std::vector<std::string>& scenario_paths, const HeadlessOptions& options,
                 std::ostream& out, std::ostream& err) {
    int worst = EXIT_ALL_HELD;
    std::vector<RunRecord> records;
    // Runs parallel to records: index i is the same file in both, and an empty entry marks one
    // that will not be played.
    std::vector<std::optional<Script>> scripts;
    // Every file is read before any runs, so a bad one is told at once, not after an hour of runs.
    for (const std::string& path : scenario_paths) {
        RunRecord record{path, {}, {}};
        scripts.push_back(load_script(path, record.error));
        if (!scripts.back()) {
            err << record.error << '\n';
            // A plain assignment is enough, as this is the highest code.
            worst = EXIT_BAD_FILE;
        }
        records.push_back(std::move(record));
    }
    // The student's inputs go to the first scenario only. If that one did not load, the student's
    // file is not read at all.
    if (!options.student_path.empty() && !scripts.empty() && scripts.front()) {
        std::string error;
        auto student = load_student(options.student_path, error);
        if (!student) {
            err << error << '\n';
            records.front().error = error;
            // Without its student's inputs the first scenario is not played; its record carries
            // the error instead, so the report shows it as a file that could not be run.
            scripts.front().reset();
            worst = EXIT_BAD_FILE;
        } else {
            scripts.front()->by_hand = std::move(*student);
        }
    }
    Outputs outputs;
    if (!options.lines_path.empty()) {
        outputs.lines.open(options.lines_path, std::ios::binary | std::ios::trunc);
        if (!outputs.lines) {
            err << options.lines_path << ": cannot write the lines: " << std::strerror(errno)
                << '\n';
            worst = std::max(worst, EXIT_CHECK_FAILED);
        }
    }
    // Counts the paths given, not the scripts loaded, so with one bad file of two the other is
    // still named in its output.
    const bool several = scenario_paths.size() > 1;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (!scripts[i]) continue;
        const int code =
            run_one(std::move(*scripts[i]), options, several, outputs, records[i], out, err);
        worst = std::max(worst, code);
    }
    if (outputs.lines.is_open()) {
        // Closing writes out what is still buffered. A failed write leaves its mark on the stream,
        // so this one check covers all the runs; left to the destructor, a full disk would go
        // unnoticed.
        outputs.lines.close();
        if (!outputs.lines) {
            err << options.lines_path << ": cannot write the lines\n";
            worst = std::max(worst, EXIT_CHECK_FAILED);
        }
    }
    // Written last, when every record has either its error or its run's report.
    if (!options.report_path.empty()) {
        const std::string error = write_junit(options.report_path, records);
        if (!error.empty()) {
            err << options.report_path << ": cannot write the report: " << error << '\n';
            worst = std::max(worst, EXIT_CHECK_FAILED);
        }
    }
    return worst;
}

int run_headless(const std::string& scenario_path, const HeadlessOptions& options,
                 std::ostream& out, std::ostream& err) {
    return run_headless(std::vector<std::string>{scenario_path}, options, out, err);
}

}  // namespace kv20::session
