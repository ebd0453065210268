// Start-up of the program: the toolkit's application, the window and its event loop, and what
// happens to an error that escapes them.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <span>

#include "host/main_window.h"
#include "link/bench_links.h"
#include "native/headless.h"
#include "session/bench.h"
#include "session/run.h"
#include "session/session.h"

namespace kv20::host {

// What the command line asks of a run on the real-time clock, with the window or without one.
struct RunOptions {
    bool switch_on = false;
    // Never rest: pass after pass, as the panel instrument's loop runs.
    bool busy_loop = false;
    session::RunPlan plan;   // the clock's rate, a recording, the lines
    session::Script script;  // no steps: nothing to play
};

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

    // Builds a bench and the window around the given faceplate picture, and runs them until the
    // window is closed. Returns the program's exit code: 0 after an ordinary close, 1 after an
    // error, which has been shown by then (a recording or lines that could not be written to the
    // end among them), 2 for a recording or lines file that cannot be started.
    // prepare, if given, wires the window and the bench to what else the program runs: before the
    // window is shown, and again for each bench that takes over when a lesson's step is tried
    // again.
    int run_window(std::span<const unsigned char> faceplate_jpeg, const RunOptions& options = {},
                   const std::function<void(MainWindow&, session::Bench&)>& prepare = {});

  private:
    std::function<void(const QString&)> display_;
    bool failed_ = false;
};

// The instrument in real time with no display (--headless --on), for a test rig or a server: its
// links carry the records and the airspeed, and a signal ends it as closing the window would.
// prepare, if given, wires the bench to what else runs before it starts (and each bench that
// takes over when a lesson's step is tried again). Returns the exit code.
int run_without_display(link::BenchLinks& links, RunOptions options,
                        const std::function<void(session::Bench&)>& prepare = {});

// Ends what the run still writes (a recording, the lines); 1, with the reason on standard error,
// when something it wrote did not reach its file whole, else 0.
int finish(session::Run& run);

// The whole program, as main() runs it: the command line first, then the window. A mistake on the
// command line ends the program with exit code 2 before any window opens.
int run_application(int argc, char** argv);

}  // namespace kv20::host
