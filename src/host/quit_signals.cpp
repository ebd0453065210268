/*
 * Moves a signal out of its handler and into the event loop. The handler writes one byte into a
 * socket pair, the notifier on the other end wakes the loop, and arrived() drains the pair and
 * calls quit_. The pair is file-wide because a handler has no object to reach.
 */
#include "host/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace kv20::host {

namespace {

// A signal handler may only write to a descriptor; the event loop reads the other end.
int signal_pipe[2] = {-1, -1};
constexpr int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP};

void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(signal_pipe[0], &byte, 1);
}

}  // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
    // Non-blocking ends keep the handler from stalling on a full buffer and let the read loop in
    // arrived() end.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signal_pipe) != 0) {
        return;  // without it the signals keep their usual effect
    }
    notifier_ = new QSocketNotifier(signal_pipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::arrived);
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal_number : CAUGHT) sigaction(signal_number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (notifier_ == nullptr) return;
    // Default actions come back before the descriptors close, so a later signal does not write to
    // a closed one.
    for (int signal_number : CAUGHT) signal(signal_number, SIG_DFL);
    delete notifier_;
    close(signal_pipe[0]);
    close(signal_pipe[1]);
    signal_pipe[0] = signal_pipe[1] = -1;
}

void QuitSignals::arrived() {
    char bytes[16];
    // Three signals waiting together are drained here and give one quit_ call.
    while (read(signal_pipe[1], bytes, sizeof bytes) > 0) {
    }
    quit_();
}

}  // namespace kv20::host
