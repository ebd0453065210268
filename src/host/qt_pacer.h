// The pacer of the hosts that run Qt's event loop, the window and a real-time headless run: the
// simulated clock follows a monotonic clock, and the bench's waits are the event loop's, so a
// timer, a control, a key, a close or a socket wakes it. Qt Core only.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "session/bench.h"
#include "session/run.h"

class QTimer;

namespace kv20::host {

class QtPacer : public QObject, public session::Pacer {
  public:
    // A pacer that does not rest runs pass after pass, as the panel instrument's loop does.
    explicit QtPacer(bool rests = true);

    Clock clock() const override { return Clock::real; }
    std::uint64_t real_ms() override;
    void poll() override;
    void wait(std::uint64_t deadline_ms) override;
    bool rests() const override { return rests_; }

  private:
    QElapsedTimer clock_;
    QTimer* timer_ = nullptr;
    bool rests_;
};

// Runs the bench (or the whole run, every bench a lesson tried again brings) inside the
// application's event loop, so that everything the toolkit defers to that loop still happens, and
// leaves the loop once it has ended. Returns exec()'s code.
int run_in_event_loop(session::Bench& bench);
int run_in_event_loop(session::Run& run);

}  // namespace kv20::host
