#include "host/application.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "host/bench_links.h"
#include "host/command_line.h"
#include "host/faceplate.h"
#include "host/qt_pacer.h"
#include "host/quit_signals.h"
#include "host/window_links.h"
#include "session/headless.h"

namespace kv20::host {

namespace {

QString describe_current_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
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
        exit(1);
        return true;
    }
}

void Application::set_error_display(std::function<void(const QString&)> display) {
    display_ = std::move(display);
}

void Application::show_error(const QString& message) {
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
        session::Bench bench(pacer, options.script);
        session::LineFile lines(bench);
        if (!set_up(bench, lines, options)) return EXIT_USAGE;
        MainWindow window(faceplate_decode(faceplate_jpeg), bench);
        if (prepare) prepare(window, bench);
        window.show();
        if (options.switch_on) window.switch_on();
        const int code = run_in_event_loop(bench);
        return failed_ ? 1 : code;
    } catch (...) {
        show_error(describe_current_exception());
        return 1;
    }
}

bool start_recording(session::Bench& bench, const std::string& path) {
    const std::string error = bench.start_recording(path);
    if (error.empty()) return true;
    std::fprintf(stderr, "kv20: cannot record into %s: %s\n", path.c_str(), error.c_str());
    return false;
}

bool write_lines(session::Bench& bench, session::LineFile& lines, const std::string& path) {
    const std::string error = lines.open(path);
    if (!error.empty()) {
        std::fprintf(stderr, "kv20: cannot write the lines into %s: %s\n", path.c_str(),
                     error.c_str());
        return false;
    }
    bench.add_observer(&lines);
    return true;
}

bool set_up(session::Bench& bench, session::LineFile& lines, const RunOptions& options) {
    bench.set_rate(options.rate);
    if (!options.record_path.empty() && !start_recording(bench, options.record_path)) return false;
    return options.lines_path.empty() || write_lines(bench, lines, options.lines_path);
}

namespace {

// The instrument in real time with no display, for a test rig or a server: its links carry the
// records and the airspeed, and a signal ends it as closing the window would.
int run_without_display(int argc, char** argv, const CommandLine& asked, RunOptions options) {
    QCoreApplication app(argc, argv);
    QString error;
    const std::unique_ptr<BenchLinks> links = BenchLinks::open(asked.links, &error);
    if (!links) {
        std::fprintf(stderr, "kv20: %s\n", error.toLocal8Bit().constData());
        return EXIT_USAGE;
    }
    QtPacer pacer;
    session::Bench bench(pacer, std::move(options.script));
    session::LineFile lines(bench);
    if (!set_up(bench, lines, options)) return EXIT_USAGE;
    links->attach(bench);
    const QuitSignals quit_signals([&bench] { bench.close(); });
    const QString what = links->summary();
    std::fprintf(stderr, "kv20: running without a display%s%s; Ctrl+C ends it\n",
                 what.isEmpty() ? "" : " with ", what.toLocal8Bit().constData());
    if (options.switch_on) bench.give(session::input_on(0));
    return run_in_event_loop(bench);
}

}  // namespace

int run_application(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLineResult command = parse_command_line(arguments);
    if (command.done) {
        std::fputs(command.message.toLocal8Bit().constData(),
                   command.exit_code == 0 ? stdout : stderr);
        return command.exit_code;
    }
    const CommandLine& asked = command.options;
    if (asked.headless && !asked.run_file.isEmpty()) {
        session::HeadlessOptions headless;
        headless.gif_path = asked.gif_file.toStdString();
        headless.gif_scale = asked.gif_scale;
        headless.student_path = asked.student_file.toStdString();
        headless.lines_path = asked.lines_file.toStdString();
        headless.report_path = asked.report_file.toStdString();
        std::vector<std::string> files;
        for (const QString& file : asked.run_files) files.push_back(file.toStdString());
        return session::run_headless(files, headless, std::cout, std::cerr);
    }
    RunOptions options;
    options.switch_on = asked.switch_on;
    options.busy_loop = asked.busy_loop;
    options.rate = asked.rate;
    options.record_path = asked.record_file.toStdString();
    options.lines_path = asked.lines_file.toStdString();
    if (!asked.run_file.isEmpty()) {
        std::string error;
        auto script = session::load_script(asked.run_file.toStdString(), error);
        if (!script) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return session::EXIT_BAD_FILE;
        }
        options.script = std::move(*script);
    }
    if (asked.headless) return run_without_display(argc, argv, asked, std::move(options));
    Application app(argc, argv);
    // A running instrument ends first; the program ends when its window has closed.
    const QuitSignals quit_signals([] { QApplication::closeAllWindows(); });
    // The links are opened before the window: a port in use ends the program before it shows.
    QString error;
    const std::unique_ptr<BenchLinks> links = BenchLinks::open(asked.links, &error);
    if (!links) {
        std::fprintf(stderr, "kv20: %s\n", error.toLocal8Bit().constData());
        return EXIT_USAGE;
    }
    return app.run_window(faceplate_jpeg(), options,
                          [&links](MainWindow& window, session::Bench& bench) {
                              links->attach(bench);
                              show_links(window, *links);
                          });
}

}  // namespace kv20::host
