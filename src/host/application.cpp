/*
 * Takes the program from its command line to an exit code along one of three paths: a scenario
 * played without a display, the instrument in real time without a display, or the window.
 * run_application() picks the path. The two real-time ones build a pacer and a run, wire links and
 * observers to its bench, enter the event loop, then end the run's files with finish(). When
 * another bench takes over, on_bench repeats the wiring. Exceptions from event handlers reach
 * notify(), others in a window run reach run_window()'s own catch, and both go through
 * show_error().
 */
#include "host/application.h"

#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/command_line.h"
#include "host/faceplate.h"
#include "host/group_frame.h"
#include "host/qt_pacer.h"
#include "host/quit_signals.h"
#include "host/window_links.h"
#include "link/bench_links.h"
#include "native/disk_files.h"
#include "native/headless.h"

namespace kv20::host {

namespace {

// Rethrows the exception being handled to learn its type, so it may be called only inside a catch
// block; with none being handled, throw ends the program through std::terminate.
QString describe_current_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

// What a run in the window tells on standard error, for whoever started it from a terminal: each
// failed check as it happens, the scenario's outcome, and what could not be written.
class StandardErrorReport : public session::BenchObserver {
  public:
    void check_failed(const std::string& failure) override { std::cerr << failure << std::endl; }
    void scenario_done(const session::CheckReport& r) override {
        std::cerr << "scenario: " << r.passed << " passed, " << r.failed << " failed" << std::endl;
    }
    void problem(const std::string& what) override { std::cerr << "kv20: " << what << std::endl; }
};

// Sets the run up as its plan asks; what cannot be done is said on standard error.
bool set_up(session::Run& run) {
    const kv20::Status ready = run.set_up();
    if (!ready) std::fprintf(stderr, "kv20: %s\n", ready.error().c_str());
    return ready.ok();
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("kv20"));
    setDesktopFileName(QStringLiteral("org.kv20sim.KV20"));
    // The icon comes with the main window's first frame (give_icon_after_first_frame).
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        show_error(describe_current_exception());
        // Closing ends a running instrument first; the exit code survives the quit that follows
        // the last window's close.
        closeAllWindows();
        // QCoreApplication::exit, not the C library's: it asks the event loop to return 1, so
        // run_window() still gets to finish(run).
        exit(1);
        return true;
    }
}

void Application::set_error_display(std::function<void(const QString&)> display) {
    display_ = std::move(display);
}

void Application::show_error(const QString& message) {
    // Set before the message is shown; run_window() then returns 1 whatever code the event loop
    // gives.
    failed_ = true;
    if (display_) {
        display_(message);
        return;
    }
    QMessageBox::critical(nullptr, QStringLiteral("Korvantis Tarsilo KV-20"), message);
}

int Application::run_window(std::span<const unsigned char> faceplate_jpeg,
                            const RunOptions& options,
                            const std::function<void(MainWindow&, session::Bench&)>& prepare) {
    failed_ = false;
    try {
        QtPacer pacer(!options.busy_loop);
        session::DiskFiles files;
        session::Run run(pacer, files, options.script, options.plan);
        if (!set_up(run)) return EXIT_USAGE;
        prime_group_frame();
        const Result<QImage> faceplate = faceplate_decode(faceplate_jpeg);
        if (!faceplate) {
            show_error(QString::fromStdString(faceplate.error()));
            return 1;
        }
        MainWindow window(*faceplate, run.bench());
        window.set_run(&run);
        StandardErrorReport report;
        run.bench().add_observer(&report);
        if (prepare) prepare(window, run.bench());
        // A step tried again: the window and what else runs move to the bench that plays it.
        run.on_bench = [&](session::Bench& next) {
            window.attach(next);
            next.add_observer(&report);
            if (prepare) prepare(window, next);
        };
        window.show();
        if (options.switch_on) window.switch_on();
        const int code = run_in_event_loop(run);
        // A statement of its own, so the recording and the lines are ended even after an error. A
        // loop that returned 0 and a finish that returned 1 give 1.
        const int finished = finish(run);
        return failed_ ? 1 : std::max(code, finished);
    } catch (...) {
        // The window and the run are already destroyed here, as leaving the try block unwinds them
        // before the message appears.
        show_error(describe_current_exception());
        return 1;
    }
}

int finish(session::Run& run) {
    const kv20::Status done = run.finish();
    if (done) return 0;
    std::fprintf(stderr, "kv20: %s\n", done.error().c_str());
    return 1;
}

int run_without_display(link::BenchLinks& links, RunOptions options,
                        const std::function<void(session::Bench&)>& prepare) {
    QtPacer pacer(!options.busy_loop);
    session::DiskFiles files;
    session::Run run(pacer, files, std::move(options.script), options.plan);
    // The bench is asked for when the signal comes, not now, because a step tried again may have
    // put another in its place.
    const QuitSignals quit_signals([&run] { run.bench().close(); });
    if (!set_up(run)) return EXIT_USAGE;
    session::Bench& bench = run.bench();
    links.attach(bench);
    if (prepare) prepare(bench);
    run.on_bench = [&](session::Bench& next) {
        links.attach(next);
        if (prepare) prepare(next);
    };
    const QString what = links.summary();
    // With an empty summary the line reads "running without a display; Ctrl+C ends it"; otherwise
    // " with " and the summary come before the semicolon.
    std::fprintf(stderr, "kv20: running without a display%s%s; Ctrl+C ends it\n",
                 what.isEmpty() ? "" : " with ", what.toLocal8Bit().constData());
    if (options.switch_on) bench.give(session::input_on(0));
    const int code = run_in_event_loop(run);
    return std::max(code, finish(run));
}

namespace {

// The links the command line asks for, opened before anything runs: a port in use ends the
// program before it shows or starts.
std::unique_ptr<link::BenchLinks> open_links(const link::LinkOptions& asked) {
    auto links = link::BenchLinks::open(asked);
    if (links) return std::move(*links);
    std::fprintf(stderr, "kv20: %s\n", links.error().c_str());
    return nullptr;
}

}  // namespace

// Help, refusals, --headless --run and a script that fails to load are all settled before any
// application object exists. The arguments are also read before Qt's constructor runs, since it
// takes the options it knows out of argv.
int run_application(int argc, char** argv) {
    const Result<CommandLine> command = parse_command_line(command_line_arguments(argc, argv));
    if (!command) {
        std::fprintf(stderr, "kv20: %s\n",
                     QString::fromStdString(command.error()).toLocal8Bit().constData());
        return EXIT_USAGE;
    }
    const CommandLine& asked = *command;
    if (!asked.answer.isEmpty()) {
        std::fputs(asked.answer.toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Playing a file without a window returns from here, so --headless further down means real
    // time, with no script to play.
    if (asked.headless && !asked.run_file.empty()) {
        session::HeadlessOptions headless;
        headless.gif_path = asked.gif_file;
        headless.gif_scale = asked.gif_scale;
        headless.student_paths = asked.student_files;
        headless.lines_path = asked.lines_file;
        headless.report_path = asked.report_file;
        headless.record_path = asked.record_file;
        // All the --run files go in, with one entry in student_paths for each, empty where a
        // lesson has no student.
        return session::run_headless(asked.run_files, headless, std::cout, std::cerr);
    }
    RunOptions options;
    options.switch_on = asked.switch_on;
    options.busy_loop = asked.busy_loop;
    options.plan.rate = asked.rate;
    options.plan.record_path = asked.record_file;
    options.plan.lines_path = asked.lines_file;
    if (!asked.run_file.empty()) {
        session::DiskFiles files;
        auto script = session::load_script(asked.run_file, files);
        if (!script) {
            std::fprintf(stderr, "%s\n", script.error().c_str());
            return session::EXIT_BAD_FILE;
        }
        options.script = std::move(*script);
    }
    if (asked.headless) {
        QCoreApplication app(argc, argv);
        // Declared after app, so the links are destroyed while the application object still
        // exists; the window's path below keeps the same order.
        const std::unique_ptr<link::BenchLinks> links = open_links(asked.links);
        if (!links) return EXIT_USAGE;
        return run_without_display(*links, std::move(options));
    }
    Application app(argc, argv);
    // A running instrument ends first; the program ends when its window has closed.
    const QuitSignals quit_signals([] { QApplication::closeAllWindows(); });
    const std::unique_ptr<link::BenchLinks> links = open_links(asked.links);
    if (!links) return EXIT_USAGE;
    return app.run_window(
        faceplate_jpeg(), options,
        [&links, shown = false](MainWindow& window, session::Bench& bench) mutable {
            links->attach(bench);
            // Called again for each bench that takes over: exchange() returns false the first time
            // and true after, so the links are attached every time but shown in the window once.
            // The flag lives in the lambda, which run_window() holds by reference.
            if (!std::exchange(shown, true)) show_links(window, *links);
        });
}

}  // namespace kv20::host
