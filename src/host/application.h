// Start-up of the program: the toolkit's application, the window and its event loop, and what
// happens to an error that escapes them.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <span>

#include "host/main_window.h"

namespace kv20::host {

class Application : public QApplication {
  public:
    Application(int& argc, char** argv);

    // An exception escaping an event handler is shown to the user and ends the program with a
    // non-zero exit code, also when it comes while the instrument runs.
    bool notify(QObject* receiver, QEvent* event) override;

    // How an error reaches the user: a critical message box, unless a test puts a recorder there.
    void set_error_display(std::function<void(const QString&)> display);
    void show_error(const QString& message);
    bool failed() const { return failed_; }

    // Builds the window around the given faceplate picture and runs the event loop until the
    // window is closed. Returns the program's exit code: 0 after an ordinary close, 1 after an
    // error, which has been shown by then.
    // prepare, if given, wires the window to what else the program runs before it is shown.
    int run_window(std::span<const unsigned char> faceplate_jpeg, WindowOptions options = {},
                   bool switch_on = false, const SessionSetup* session = nullptr,
                   const std::function<void(MainWindow&)>& prepare = {});

  private:
    std::function<void(const QString&)> display_;
    bool failed_ = false;
};

// The whole program, as main() runs it: the command line first, then the window. A mistake on the
// command line ends the program with exit code 2 before any window opens.
int run_application(int argc, char** argv);

}  // namespace kv20::host
