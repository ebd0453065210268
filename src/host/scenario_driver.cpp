/*
 * Paces the session's simulated clock against a monotonic real one and passes the window's inputs
 * through the session before they are performed. While the instrument runs, pump() lets events
 * run, gives due steps and advances the clock once the next tick's real time has come; while it is
 * off, timer_ drives the same work through run_while_off(). An input enters by route(), and the
 * session hands it back through press_on(), key() and the like, which use give(). A pause or a new
 * rate changes pace_ and wakes whatever is waiting, so that the wait is worked out afresh.
 */
#include "host/scenario_driver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>

#include "core/power.h"
#include "session/headless.h"
#include "session/picture.h"

namespace kv20::host {

using session::SimTime;
using session::Step;

ScenarioDriver::ScenarioDriver(ScenarioWindow& window, Instrument& in, session::Script script)
    : window_(window), in_(in), has_scenario_(!script.steps.empty()) {
    // The script is moved away here, so has_scenario_ is read from it earlier, in the initialiser
    // list.
    session_ = std::make_unique<session::Session>(*this, std::move(script));
    session_->write_picture = session::write_lcd_png;
    session_->on_failure = [this](const std::string& failure) {
        std::cerr << failure << std::endl;
        window_.show_status(QStringLiteral("ScenarioField"),
                            QStringLiteral("Check failed (see standard error)"));
        if (on_failure) on_failure(failure);
    };
    session_->on_input = [this](const Step& input) { recorder_.record(input); };
    timer_ = new QTimer(this);
    // Single shot, because each wait is computed anew from the rate and the pause of that moment.
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    connect(timer_, &QTimer::timeout, this, &ScenarioDriver::on_timer);
}

ScenarioDriver::~ScenarioDriver() {
    if (!recorder_.recording()) return;
    // Only on a tick can the recording end with the last line and the LCD frame; elsewhere it is
    // stopped without them.
    if (session_->resting_on_tick()) {
        recorder_.stop_at(session_->now(), last_line_, window_.lcd_frame());
    } else {
        recorder_.stop();
    }
}

void ScenarioDriver::start() {
    // real_ms() reads clock_, so it starts first, and pace_ then begins at real time 0.
    clock_.start();
    pace_.start(0);
    update_status();
    // Steps at time 0 act once the event loop runs, as a click would.
    QTimer::singleShot(0, this, &ScenarioDriver::on_timer);
}

bool ScenarioDriver::route(const Step& input) {
    if (giving_) {
        // The flag covers one handler call only. Performing "ON" runs a whole power cycle inside
        // give_input(), and the user's inputs during it must go to the session again.
        giving_ = false;
        return false;
    }
    session_->live_input(input);
    after_step();
    wake();
    return true;
}

// Quits only the event loop of hold_until(), which then checks its conditions again; with no such
// wait under way it does nothing.
void ScenarioDriver::wake() {
    if (hold_ != nullptr) hold_->quit();
}

void ScenarioDriver::give(const Step& input) {
    giving_ = true;
    window_.give_input(input);
    // Inputs performed without a call to route() leave the flag set, and the user's next input
    // would then bypass the session.
    giving_ = false;
}

void ScenarioDriver::press_on() {
    give(session::input_on(session_->now()));
}
void ScenarioDriver::press_off() {
    give(session::input_off(session_->now()));
}
void ScenarioDriver::key(KeyEvent key) {
    give(session::input_key(session_->now(), key));
}
void ScenarioDriver::slide(std::uint32_t reading) {
    give(session::input_sensor(session_->now(), reading));
}
void ScenarioDriver::set_calibrate(bool on) {
    calibrate_ = on;
    give(session::input_calibrate(session_->now(), on));
}
void ScenarioDriver::set_keyfast(bool on) {
    keyfast_ = on;
    give(session::input_keyfast(session_->now(), on));
}
void ScenarioDriver::tick() {
    tick_100ms(in_);
}

// The same order as the headless host, only waiting for the real clock where that one goes on
// at once: a splash frame is held until its time has passed, and a settled instrument waits for
// an event or the time of the next tick.
void ScenarioDriver::pump(bool splash_frame, bool state_changed) {
    if (splash_frame) {
        QCoreApplication::processEvents();
        if (window_.power_cycle_abandoned()) return;
        hold_until(session_->splash_frame_end());
        if (window_.power_cycle_abandoned()) return;
        session_->end_splash_frame();
        after_step();
        return;
    }
    // Told before the window's events run, so an input among them sees whether the instrument
    // rests.
    session_->pass_ended(state_changed);
    QCoreApplication::processEvents();
    // An input among those events may have given the instrument work, so it gets another pass
    // before any step or tick.
    if (window_.power_cycle_abandoned() || !session_->at_rest()) return;
    // One step for each call: returning lets the instrument act on it before simulated time moves
    // on.
    if (session_->step_due()) {
        session_->give_step();
        after_step();
        return;
    }
    finish_recording_if_due();
    if (!reached(session_->next_tick())) {
        // The wait below sleeps until some event comes, so the timer must be armed to end it when
        // the tick is due.
        arm_timer();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (window_.power_cycle_abandoned() || !session_->at_rest()) return;
        if (session_->step_due()) {
            session_->give_step();
            after_step();
            return;
        }
        // Some other event, or the timer's one-second limit, ended the wait early; the clock stays
        // where it is until a later call.
        if (!reached(session_->next_tick())) return;
    }
    session_->advance();
}

// Waits in a nested event loop so that the window stays alive. Each round lasts at most 1000 ms
// and is then worked out again: with 2500 ms left, the rounds are 1000, 1000 and about 500 ms.
void ScenarioDriver::hold_until(SimTime t) {
    while (!reached(t) && !window_.power_cycle_abandoned()) {
        QEventLoop hold;
        const std::uint64_t now = real_ms();
        const std::uint64_t due = pace_.real_time_of(t, now);
        // Paused, no timer: the wait ends with a resume, a restart or a close.
        if (!pace_.paused()) {
            QTimer::singleShot(static_cast<int>(std::min<std::uint64_t>(due - now, 1000)),
                               Qt::PreciseTimer, &hold, &QEventLoop::quit);
        }
        hold_ = &hold;
        hold.exec();
        hold_ = nullptr;
    }
}

void ScenarioDriver::on_timer() {
    // The timer also fires inside a running power cycle, whose ticks belong to pump(); there it is
    // only armed again, so the two never advance the clock together.
    if (!window_.instrument_running()) run_while_off();
    arm_timer();
}

void ScenarioDriver::run_while_off() {
    while (!window_.instrument_running()) {
        // Steps go before the tick, so everything due at the present simulated time is given
        // before that time changes. The loop catches up on all overdue ticks and returns when
        // nothing is due.
        if (session_->step_due()) {
            session_->give_step();  // "ON" runs the whole power cycle from here
            after_step();
        } else if (reached(session_->next_tick())) {
            session_->advance();
            finish_recording_if_due();
        } else {
            finish_recording_if_due();
            return;
        }
    }
}

void ScenarioDriver::arm_timer() {
    // Paused, no tick can fall due; toggle_pause() arms the timer again on resuming.
    if (pace_.paused()) {
        timer_->stop();
        return;
    }
    const std::uint64_t now = real_ms();
    const std::uint64_t due = pace_.real_time_of(session_->next_tick(), now);
    timer_->start(static_cast<int>(std::min<std::uint64_t>(due - now, 1000)));
}

void ScenarioDriver::after_step() {
    // Runs after every step and live input, but reports once, and only for a run that began with a
    // scenario.
    if (!has_scenario_ || scenario_reported_ || !session_->finished()) return;
    scenario_reported_ = true;
    const session::CheckReport& r = session_->report();
    const std::string summary = "scenario: " + std::to_string(r.passed) + " passed, " +
                                std::to_string(r.failed) + " failed";
    std::cerr << summary << std::endl;
    window_.show_status(
        QStringLiteral("ScenarioField"),
        QStringLiteral("Scenario done: %1 passed, %2 failed").arg(r.passed).arg(r.failed));
}

void ScenarioDriver::set_rate(double rate) {
    pace_.set_rate(rate, real_ms());
    arm_timer();
    update_status();
    wake();
}

void ScenarioDriver::toggle_pause() {
    if (pace_.paused()) {
        pace_.resume(real_ms());
    } else {
        pace_.pause(real_ms());
    }
    arm_timer();
    update_status();
    wake();
}

void ScenarioDriver::note_line(const char* line) {
    last_line_ = line;
    if (lines_.is_open()) lines_ << session::timed_line(session_->now(), last_line_) << std::flush;
}

// A new path replaces the earlier file, and a file already there is emptied. Returns an empty
// string on success; after a failed open, note_line() writes nothing.
std::string ScenarioDriver::write_lines(const std::string& path) {
    lines_.close();
    lines_.clear();
    lines_.open(path, std::ios::binary | std::ios::trunc);
    if (!lines_) return std::strerror(errno);
    return {};
}

std::string ScenarioDriver::start_recording(const std::string& path) {
    // A stop still pending from the previous recording would otherwise end this one.
    stop_recording_due_ = false;
    const std::string error = recorder_.start(path, session_->inputs());
    if (error.empty()) record_path_ = path;
    update_status();
    return error;
}

void ScenarioDriver::stop_recording() {
    if (!recorder_.recording()) return;
    // Between ticks the request stays pending, and pump() or run_while_off() completes it at the
    // next rest.
    stop_recording_due_ = true;
    finish_recording_if_due();
}

// A recording ends where a step could stand, so its closing checks see what the window shows.
void ScenarioDriver::finish_recording_if_due() {
    if (!stop_recording_due_ || !session_->resting_on_tick()) return;
    stop_recording_due_ = false;
    const std::string error = recorder_.stop_at(session_->now(), last_line_, window_.lcd_frame());
    if (!error.empty()) std::cerr << "kv20: recording: " << error << std::endl;
    update_status();
}

void ScenarioDriver::update_status() {
    const double r = pace_.rate();
    // Four significant digits without trailing zeros: 10 shows as "x10", 0.5 as "x0.5".
    const QString rate = QStringLiteral("x%1").arg(r, 0, 'g', 4);
    window_.show_status(QStringLiteral("ClockField"),
                        pace_.paused() ? QStringLiteral("Paused") : rate);
    window_.show_status(QStringLiteral("RecordField"),
                        recorder_.recording() ? QStringLiteral("Recording") : QString());
    // Once the result is reported, the field keeps it through later pauses and rate changes.
    if (has_scenario_ && !scenario_reported_) {
        window_.show_status(QStringLiteral("ScenarioField"), QStringLiteral("Playing"));
    }
}

}  // namespace kv20::host
