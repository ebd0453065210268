/*
 * Plays scenario scripts at full speed and turns what happens in them into text, files and an exit
 * code. The work goes in stages: all scripts are loaded and paired with their students, the good
 * ones are played in order, then the shared lines file is closed and the report written. Each play
 * runs through one function, where an observer on the bench passes events to whichever hooks the
 * caller set. Trouble along the way does not stop the later scripts; it only raises the exit code,
 * which ends as the worst one met.
 */
#include "native/headless.h"

#include <algorithm>
#include <ctime>

#include "formats/gif.h"
#include "formats/junit.h"
#include "native/disk_files.h"
#include "session/bench.h"
#include "session/run.h"

namespace kv20::session {

namespace {

// What a headless run hands on as it plays: each with the simulated time the student lived
// through (a step tried again does not take the time back).
class RunListener : public BenchObserver {
  public:
    // Both are kept as references, so the run and the hooks must outlive the listener.
    RunListener(const Run& run, const RunHooks& hooks) : run_(run), hooks_(hooks) {}
    void presented(SimTime time, const LcdFrame& frame) override {
        // The bench's clock alone would step back on a retry: with 2000 units lost, a frame at
        // bench time 3000 is handed on as 5000.
        if (hooks_.frame) hooks_.frame(time + run_.time_lost(), frame);
    }
    void line_added(const std::string& line, const TelemetryRecord&) override {
        // Kept lines carry no time; only the line hook gets one. The two are independent, so a
        // caller may ask for both.
        if (hooks_.keep_lines) lines.push_back(line);
        if (hooks_.line) hooks_.line(now(), line);
    }
    void caption_changed(const std::string& text) override {
        if (hooks_.caption) hooks_.caption(now(), text);
    }
    void check_failed(const std::string& failure) override {
        if (hooks_.failure) hooks_.failure(failure);
    }
    void problem(const std::string& what) override {
        if (hooks_.problem) hooks_.problem(what);
    }
    std::vector<std::string> lines;

  private:
    // For events that arrive without a time of their own, on the same clock as the frames.
    SimTime now() const { return run_.bench().now() + run_.time_lost(); }

    const Run& run_;
    const RunHooks& hooks_;
};

}  // namespace

Replay play_script(Script script, const RunHooks& hooks, RunFiles& files, const RunPlan& plan) {
    InstantPacer pacer;
    RunPlan played = plan;
    // Set on a copy, so it holds whatever the caller's plan says.
    played.stop_when_played = true;
    Run run(pacer, files, std::move(script), played);
    RunListener listener(run, hooks);
    // Added before set-up, so that nothing the bench reports from there on is missed.
    run.bench().add_observer(&listener);
    // Tried again: the step's caption shows once more.
    run.on_bench = [&](Bench& next) {
        // The next bench does not know the listener yet; without this the hooks would fall silent
        // after a retry.
        next.add_observer(&listener);
        listener.caption_changed(next.session().caption());
    };
    if (const Status ready = run.set_up(); !ready) {
        // The reason goes only to this hook; the caller otherwise sees just an empty Replay with
        // end 0.
        if (hooks.problem) hooks.problem(ready.error());
        return {};
    }
    run.play();
    (void)run.finish();
    // Asked for only after the play, because a retry may have put another bench in place.
    const Bench& bench = run.bench();
    return {std::move(listener.lines), bench.shown_frame(), bench.session().report(),
            bench.now() + run.time_lost()};
}

Replay replay_script(Script script) {
    RunHooks hooks;
    hooks.keep_lines = true;
    DiskFiles disk;
    return play_script(std::move(script), hooks, disk);
}

namespace {

struct Outputs {
    // Shared by all the runs; null when no lines were asked for or once writing them has failed.
    std::unique_ptr<TextOutput> lines;
    FrameLog frames;
};

// Plays one loaded file with the outputs asked for; returns its exit code.
int run_one(Script script, const HeadlessOptions& options, bool several, Outputs& outputs,
            RunFiles& files, RunRecord& record, std::ostream& out, std::ostream& err) {
    script.name = record.file;
    RunHooks hooks;
    // Set from the hooks below by reference and read at the end, where it decides the exit code.
    bool trouble = false;
    const bool gif = !options.gif_path.empty();
    // Without a GIF these hooks stay empty and the listener skips them, so no frames pile up in
    // memory.
    if (gif) {
        hooks.frame = [&](SimTime t, const LcdFrame& f) { outputs.frames.add(t, f); };
        hooks.caption = [&](SimTime t, const std::string& c) { outputs.frames.caption(t, c); };
    }
    // A failure is told as it happens: a long run that fails early says so at once.
    hooks.failure = [&](const std::string& failure) { out << failure << std::endl; };
    const auto write_lines = [&](const std::string& text) {
        if (!outputs.lines) return;
        const Status written = outputs.lines->write(text);
        if (written) return;
        err << options.lines_path << ": cannot write the lines: " << written.error() << '\n';
        // Dropping the output makes the error appear once: later lines, and later files, find it
        // null and write nothing.
        outputs.lines.reset();
        trouble = true;
    };
    if (outputs.lines) {
        // Each run's times start again from power-up, so a heading tells where the next file's
        // lines begin.
        if (several) write_lines("# " + record.file + '\n');
        hooks.line = [&](SimTime t, const std::string& line) { write_lines(timed_line(t, line)); };
    }
    hooks.problem = [&](const std::string& what) {
        err << "kv20: " << what << '\n';
        trouble = true;
    };
    RunPlan plan;
    plan.record_path = options.record_path;
    // Replaces the time noted at loading, which stays only for a file that is never played.
    record.began = std::time(nullptr);
    const Replay run = play_script(std::move(script), hooks, files, plan);
    record.report = run.report;
    record.took = run.end;
    if (run.report.failed > 0) trouble = true;
    if (gif) {
        auto output = files.open_whole(options.gif_path);
        // A failed opening and a failed write become one Status, so both are told by the same
        // message below.
        const Status written = output
                                   ? write_gif(**output, outputs.frames, run.end, options.gif_scale)
                                   : Status{Error{output.error()}};
        if (!written) {
            err << options.gif_path << ": cannot write the animation: " << written.error() << '\n';
            trouble = true;
        }
    }
    // A screenshot that could not be written counts among the failures, as it does in the report.
    const auto failed = std::count_if(run.report.checks.begin(), run.report.checks.end(),
                                      [](const CheckResult& c) { return !c.passed; });
    // A stuck student's hints change nothing here, but the outcome says where they were shown,
    // and which checks were tried again.
    for (const CheckResult& c : run.report.checks) {
        if (c.attempts > 1) {
            out << record.file << ':' << c.line << ": tried " << c.attempts << " times, "
                << (c.passed ? "passed" : "failed") << " after trying again\n";
        }
        for (const ShownHint& hint : c.hints) {
            out << record.file << ':' << hint.line << ": hint shown at " << format_time(hint.at)
                << " while line " << c.line << " waited: " << hint.text << '\n';
        }
    }
    out << "scenario" << (several ? " " + record.file : std::string()) << ": " << run.report.passed
        << " passed, " << failed << " failed\n";
    // The lines above end in a plain newline, so this flush brings the result out before the next
    // file starts its run.
    out.flush();
    return trouble ? EXIT_CHECK_FAILED : EXIT_ALL_HELD;
}

}  // namespace

int run_headless(const std::vector<std::string>& scenario_paths, const HeadlessOptions& options,
                 std::ostream& out, std::ostream& err) {
    DiskFiles files;
    int worst = EXIT_ALL_HELD;
    std::vector<RunRecord> records;
    // Goes in step with records: each path adds one entry to both, so an index means the same file
    // in either.
    std::vector<std::optional<Script>> scripts;
    // Every file is read before any runs, so a bad one is told at once, not after an hour of runs.
    for (std::size_t i = 0; i < scenario_paths.size(); ++i) {
        const std::string& path = scenario_paths[i];
        RunRecord record;
        record.file = path;
        record.began = std::time(nullptr);
        if (i < options.student_paths.size()) record.student = options.student_paths[i];
        auto script = load_script(path, files);
        // Stays a success when there is no student, so such a script is played as it is.
        Status paired;
        if (script && !record.student.empty()) {
            auto student = load_student(record.student, files);
            paired = student ? pair_student(*script, record.student, std::move(*student))
                             : Status{Error{student.error()}};
        }
        if (!script || !paired) {
            // The script's own error comes first; its student is not even read then.
            record.error = script ? paired.error() : script.error();
            err << record.error << '\n';
            // An empty place keeps the indexes in step, and the playing loop skips it.
            scripts.emplace_back();
            // The highest code, so the std::max calls further on cannot lower it.
            worst = EXIT_BAD_FILE;
        } else {
            scripts.emplace_back(std::move(*script));
        }
        records.push_back(std::move(record));
    }
    Outputs outputs;
    if (!options.lines_path.empty()) {
        auto lines = files.open_text(options.lines_path);
        if (lines) {
            outputs.lines = std::move(*lines);
        } else {
            err << options.lines_path << ": cannot write the lines: " << lines.error() << '\n';
            // The runs still go ahead without the lines file.
            worst = std::max(worst, EXIT_CHECK_FAILED);
        }
    }
    // Counts the paths given, not the scripts that loaded: with one bad file of two, the other's
    // summary still names its file.
    const bool several = scenario_paths.size() > 1;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (!scripts[i]) continue;
        const int code =
            run_one(std::move(*scripts[i]), options, several, outputs, files, records[i], out, err);
        worst = std::max(worst, code);
    }
    if (outputs.lines) {
        // Closing can fail too, and counts like a failed write. Lines already given up in a run
        // are null here and are not reported twice.
        const Status closed = outputs.lines->close();
        if (!closed) {
            err << options.lines_path << ": cannot write the lines: " << closed.error() << '\n';
            worst = std::max(worst, EXIT_CHECK_FAILED);
        }
    }
    if (!options.report_path.empty()) {
        const Status written =
            write_whole(files, options.report_path, junit_xml(records, this_host()));
        if (!written) {
            err << options.report_path << ": cannot write the report: " << written.error() << '\n';
            worst = std::max(worst, EXIT_CHECK_FAILED);
        }
    }
    return worst;
}

int run_headless(const std::string& scenario_path, const HeadlessOptions& options,
                 std::ostream& out, std::ostream& err) {
    // The vector is spelled out because a bare braced path could choose this same overload and
    // call itself without end.
    return run_headless(std::vector<std::string>{scenario_path}, options, out, err);
}

}  // namespace kv20::session
