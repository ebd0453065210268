#include "host/qt_pacer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>

namespace kv20::host {

namespace {
// A wait is cut into pieces of at most this, so a clock that the machine's sleep has moved is
// seen again soon.
constexpr std::uint64_t LONGEST_WAIT_MS = 1000;
}  // namespace

QtPacer::QtPacer(bool rests) : timer_(new QTimer(this)), rests_(rests) {
    clock_.start();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
}

std::uint64_t QtPacer::real_ms() {
    return static_cast<std::uint64_t>(clock_.elapsed());
}

void QtPacer::poll() {
    QCoreApplication::processEvents();
}

void QtPacer::wait(std::uint64_t deadline_ms) {
    const std::uint64_t now = real_ms();
    if (deadline_ms != NO_DEADLINE) {
        if (deadline_ms <= now) return poll();
        // The timer's event is what ends the wait when nothing else comes first.
        timer_->start(static_cast<int>(std::min(deadline_ms - now, LONGEST_WAIT_MS)));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    timer_->stop();
}

int run_in_event_loop(session::Run& run) {
    QTimer::singleShot(0, [&run] {
        run.play();
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

int run_in_event_loop(session::Bench& bench) {
    QTimer::singleShot(0, [&bench] {
        bench.run();
        QCoreApplication::exit(0);
    });
    return QCoreApplication::exec();
}

}  // namespace kv20::host
