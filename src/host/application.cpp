#include "host/application.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/app_icon.h"
#include "host/command_line.h"
#include "host/faceplate.h"
#include "host/quit_signals.h"
#include "host/scenario_driver.h"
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
    setDesktopFileName(QStringLiteral("kv20"));
    setWindowIcon(app_icon());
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

int Application::run_window(std::span<const unsigned char> faceplate_jpeg, WindowOptions options,
                            bool switch_on, const SessionSetup* session,
                            const std::function<void(MainWindow&)>& prepare) {
    failed_ = false;
    try {
        MainWindow window(faceplate_decode(faceplate_jpeg), options);
        if (prepare) prepare(window);
        window.show();
        // Made after the window and so gone before it: it finishes a recording on the way out.
        std::unique_ptr<ScenarioDriver> driver;
        if (session != nullptr) {
            driver = std::make_unique<ScenarioDriver>(window, window.instrument(), session->script);
            if (!session->record_path.empty()) {
                const std::string error = driver->start_recording(session->record_path);
                if (!error.empty()) {
                    std::fprintf(stderr, "kv20: cannot record into %s: %s\n",
                                 session->record_path.c_str(), error.c_str());
                    return EXIT_USAGE;
                }
            }
            if (!session->lines_path.empty()) {
                const std::string error = driver->write_lines(session->lines_path);
                if (!error.empty()) {
                    std::fprintf(stderr, "kv20: cannot write the lines into %s: %s\n",
                                 session->lines_path.c_str(), error.c_str());
                    return EXIT_USAGE;
                }
            }
            window.attach_driver(driver.get());
            driver->set_rate(session->rate);
        }
        if (switch_on) QTimer::singleShot(0, &window, &MainWindow::switch_on);
        const int code = exec();
        return failed_ ? 1 : code;
    } catch (...) {
        show_error(describe_current_exception());
        return 1;
    }
}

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
    if (asked.headless) {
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
    // The window runs on the session's simulated clock, so that any session can be recorded and
    // replayed; only the literal busy loop keeps the plain timer.
    std::optional<SessionSetup> setup;
    if (asked.session_clock()) {
        setup.emplace();
        setup->rate = asked.rate;
        setup->record_path = asked.record_file.toStdString();
        setup->lines_path = asked.lines_file.toStdString();
        if (!asked.run_file.isEmpty()) {
            std::string error;
            auto script = session::load_script(asked.run_file.toStdString(), error);
            if (!script) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return session::EXIT_BAD_FILE;
            }
            setup->script = std::move(*script);
        }
    }
    Application app(argc, argv);
    // The links are opened before the window: a port in use ends the program before it shows.
    QString error;
    const std::unique_ptr<WindowLinks> links = WindowLinks::open(asked.links, &error);
    if (!links) {
        std::fprintf(stderr, "kv20: %s\n", error.toLocal8Bit().constData());
        return EXIT_USAGE;
    }
    const QuitSignals quit_signals;
    WindowOptions options;
    options.busy_loop = asked.busy_loop;
    return app.run_window(faceplate_jpeg(), options, asked.switch_on, setup ? &*setup : nullptr,
                          [&links](MainWindow& window) { links->attach(window); });
}

}  // namespace kv20::host
