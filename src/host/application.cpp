#include "host/application.h"

#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "host/app_icon.h"
#include "host/command_line.h"
#include "host/faceplate.h"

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
                            bool switch_on) {
    failed_ = false;
    try {
        MainWindow window(faceplate_decode(faceplate_jpeg), options);
        window.show();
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
    Application app(argc, argv);
    WindowOptions options;
    options.busy_loop = command.options.busy_loop;
    return app.run_window(faceplate_jpeg(), options, command.options.switch_on);
}

}  // namespace kv20::host
