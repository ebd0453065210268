/*
 * Paces the instrument by a real clock: run() gives the session queued inputs, due steps and due
 * ticks, and sleeps in the pacer when nothing is due. While a power cycle runs inside an input,
 * pump_messages() does this work in its place, on the same inbox and closing flag. Observers hear
 * of frames, lamp and power state only when they change.
 */
#include "web/bench_stand_in.h"

#include <utility>

#include "session/recorder.h"

namespace kv20::web {

// The base holding in precedes HeadlessHost, so the instrument exists before the host is given it.
// A session already finished here has no scenario, and after_step() then never reports one.
Bench::Bench(Pacer& pacer, Script script)
    : HeadlessHost(in),
      pacer_(pacer),
      session_(*this, std::move(script)),
      has_scenario_(!session_.finished()) {
    keep_lines = false;
    session_.on_failure = [this](const std::string& failure) {
        tell([&](BenchObserver& o) { o.check_failed(failure); });
    };
    session_.on_input = [this](const Step& input) {
        tell([&](BenchObserver& o) { o.input_given(input); });
    };
    pace_.start(pacer_.real_ms());
}

void Bench::give(Step input) {
    inbox_.push_back(std::move(input));
}

// Inputs still queued are not given: run() and serve() both stop at their next test of closing_.
void Bench::close() {
    closing_ = true;
    HeadlessHost::close();
}

void Bench::set_rate(double rate) {
    pace_.set_rate(rate, pacer_.real_ms());
    tell([](BenchObserver& o) { o.clock_changed(); });
}

void Bench::toggle_pause() {
    if (pace_.paused()) {
        pace_.resume(pacer_.real_ms());
    } else {
        pace_.pause(pacer_.real_ms());
    }
    tell([](BenchObserver& o) { o.clock_changed(); });
}

void Bench::stop_recording() {
    if (!recording_) return;
    // The request stays set when the session is not resting on a tick; run() or rest() completes
    // it later, and recording() stays true until then.
    stop_recording_due_ = true;
    finish_recording_if_due();
}

// Inputs reach the session in the order given; one may run a whole power cycle ("ON" while off),
// whose pumps serve the rest.
void Bench::serve() {
    pacer_.poll();
    while (!inbox_.empty() && !closing_) {
        // Taken off the queue before it is given, because live_input() can re-enter serve()
        // through pump_messages(), which would otherwise give the same input again.
        Step input = std::move(inbox_.front());
        inbox_.pop_front();
        session_.live_input(std::move(input));
        after_step();
    }
}

void Bench::run() {
    while (!closing_) {
        serve();
        if (closing_) break;
        if (session_.step_due()) {
            session_.give_step();
            after_step();
        } else if (reached(session_.next_tick())) {
            // One tick a turn, so a loop that is behind still serves inputs between the ticks it
            // catches up on.
            session_.advance();
            finish_recording_if_due();
        } else {
            finish_recording_if_due();
            pacer_.wait(deadline_of(session_.next_tick()));
        }
    }
}

std::uint64_t Bench::deadline_of(SimTime t) {
    // While paused no simulated time comes due, so only an event can end the wait.
    if (pace_.paused()) return Pacer::NEVER;
    return pace_.real_time_of(t, pacer_.real_ms());
}

void Bench::press_on() {
    // Read before the call, which runs the whole power cycle when the instrument was off; on
    // return it is off again.
    const bool was_off = !powered();
    HeadlessHost::press_on();
    if (was_off) set_state(PowerState::off);
}

void Bench::present_lcd() {
    const LcdFrame before = shown_frame();
    HeadlessHost::present_lcd();
    if (shown_frame() == before) return;
    tell([this](BenchObserver& o) { o.frame_changed(shown_frame()); });
}

void Bench::lamp_show(bool lit) {
    const bool before = lamp_is_lit();
    HeadlessHost::lamp_show(lit);
    if (lit != before) tell([lit](BenchObserver& o) { o.lamp_changed(lit); });
}

void Bench::comm_append(const char* line) {
    HeadlessHost::comm_append(line);
    tell([this](BenchObserver& o) { o.line_added(last_line()); });
}

void Bench::pass_ended(bool state_changed) {
    pass_pending_ = true;
    last_changed_ = state_changed;
    set_state(PowerState::on);
}

// The order of the headless host, waiting for the real clock where that one goes on at once: a
// splash frame is held until its time has passed, a settled instrument waits for an input or the
// time of the next tick.
void Bench::pump_messages() {
    // Taken and cleared at once, so a pump with no pass_ended() before it counts as a splash
    // frame.
    const bool pass = pass_pending_;
    pass_pending_ = false;
    if (!pass) {
        set_state(PowerState::starting);
        serve();
        if (cycle_abandoned()) return;
        hold_until(session_.splash_frame_end());
        if (cycle_abandoned()) return;
        session_.end_splash_frame();
        after_step();
        return;
    }
    // Told before the inputs are served, so an input among them sees whether the instrument rests.
    session_.pass_ended(last_changed_);
    serve();
    if (cycle_abandoned() || !session_.at_rest()) return;
    rest();
}

// Gives at most one step or tick, then returns so that the instrument can make a pass on it.
// Everything is tested again after the wait, since an input may have ended it early.
void Bench::rest() {
    if (session_.step_due()) {
        session_.give_step();
        after_step();
        return;
    }
    finish_recording_if_due();
    if (!reached(session_.next_tick())) {
        pacer_.wait(deadline_of(session_.next_tick()));
        serve();
        if (cycle_abandoned() || !session_.at_rest()) return;
        if (session_.step_due()) {
            session_.give_step();
            after_step();
            return;
        }
        if (!reached(session_.next_tick())) return;
    }
    session_.advance();
}

void Bench::hold_until(SimTime t) {
    while (!reached(t) && !cycle_abandoned()) {
        // The deadline is worked out anew each turn, as an event may have changed the rate or the
        // pause.
        pacer_.wait(deadline_of(t));
        serve();
    }
}

void Bench::after_step() {
    if (!has_scenario_ || reported_ || !session_.finished()) return;
    // Set before the observers are told, so the scenario is reported once.
    reported_ = true;
    tell([this](BenchObserver& o) { o.scenario_done(session_.report()); });
}

void Bench::finish_recording_if_due() {
    if (!stop_recording_due_ || !session_.resting_on_tick()) return;
    stop_recording_due_ = false;
    recording_ = false;
    const std::string text =
        session::recording_text(session_.inputs(), session_.now(), last_line(), lamp_lit());
    tell([&](BenchObserver& o) { o.recording_done(text); });
}

void Bench::set_state(PowerState state) {
    if (state_ == state) return;
    // Stored first, so an observer that asks state() gets the new one.
    state_ = state;
    tell([state](BenchObserver& o) { o.state_changed(state); });
}

}  // namespace kv20::web
