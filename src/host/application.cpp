#include "host/application.h"

#include <QMessageBox>
#include <exception>

#include "host/app_icon.h"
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

int Application::run_window(std::span<const unsigned char> faceplate_jpeg, WindowOptions options) {
    failed_ = false;
    try {
        MainWindow window(faceplate_decode(faceplate_jpeg), options);
        window.show();
        const int code = exec();
        return failed_ ? 1 : code;
    } catch (...) {
        show_error(describe_current_exception());
        return 1;
    }
}

int run_application(int argc, char** argv) {
    Application app(argc, argv);
    return app.run_window(faceplate_jpeg());
}

}  // namespace kv20::host
