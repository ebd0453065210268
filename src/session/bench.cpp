#include "session/bench.h"

#include <algorithm>
#include <cstring>

#include "core/power.h"
#include "screens/keys.h"

namespace kv20::session {

const char* power_state_text(PowerState state) {
    switch (state) {
        case PowerState::starting:
            return "Starting";
        case PowerState::on:
            return "On";
        default:
            return "Off";
    }
}

Bench::Bench(Pacer& pacer, Script script)
    : pacer_(pacer),
      own_(std::make_unique<Instrument>()),
      in_(*own_),
      session_(*this, std::move(script)),
      has_script_(!session_.finished()) {
    wire();
}

Bench::Bench(Pacer& pacer, Instrument& in, Script script)
    : pacer_(pacer),
      in_(in),
      session_(*this, std::move(script)),
      has_script_(!session_.finished()) {
    wire();
}

void Bench::wire() {
    session_.on_input = [this](const Step& input) { given(input); };
    session_.on_failure = [this](const std::string& failure) {
        tell([&](BenchObserver& o) { o.check_failed(failure); });
    };
    session_.on_caption = [this](const std::string& caption) {
        tell([&](BenchObserver& o) { o.caption_changed(caption); });
    };
}

Bench::~Bench() {
    if (!recorder_.recording()) return;
    if (session_.resting_on_tick()) {
        recorder_.stop_at(session_.now(), last_line_, shown_);
    } else {
        recorder_.stop();
    }
}

void Bench::add_observer(BenchObserver* observer) {
    observers_.push_back(observer);
}

void Bench::remove_observer(BenchObserver* observer) {
    std::erase(observers_, observer);
}

template <typename Call>
void Bench::tell(Call call) {
    for (BenchObserver* observer : observers_) call(*observer);
}

void Bench::given(const Step& input) {
    input_since_pass_ = true;
    recorder_.record(input);
    tell([&](BenchObserver& o) { o.input_given(input); });
}

// --- Inputs. ---

void Bench::give(Step input) {
    if (closing_) return;
    if (pacer_.clock() == Pacer::Clock::none) {
        input.time = session_.now();
        given(input);
        apply_input(*this, input);
        return;
    }
    session_.live_input(std::move(input));
    after_step();
}

void Bench::press_on() {
    if (running_) {
        // The running cycle is abandoned; the outermost loop in power_cycles starts it afresh, so
        // however often "ON" is pressed one run loop is ever on the stack.
        restart_ = true;
        return;
    }
    power_requested_ = true;
}

void Bench::key(KeyEvent key) {
    post_key(in_, key);
}

void Bench::slide(std::uint32_t reading) {
    sensor_ = reading;
    in_.adc_input = reading;
}

void Bench::tick() {
    tick_100ms(in_);
}

// --- The loop. ---

void Bench::run() {
    if (!started_) {
        // The simulated clock starts with the loop; a rate set before stays.
        started_ = true;
        pace_.start(pacer_.real_ms());
    }
    while (!closing_) {
        if (power_requested_) {
            run_power_cycles();
            continue;
        }
        // Without a clock nothing happens while off until the driver gives the next input.
        if (stop_when_off || pacer_.clock() == Pacer::Clock::none ||
            (stop_when_played && session_.finished())) {
            break;
        }
        run_while_off();
    }
    closed_ = closing_;
}

void Bench::close() {
    closing_ = true;
    if (!running_) closed_ = true;
}

void Bench::run_power_cycles() {
    power_requested_ = false;
    running_ = true;
    do {
        restart_ = false;
        ++power_cycles_;
        set_state(PowerState::starting);
        power_on(in_, *this);
    } while (restart_ && !closing_);
    running_ = false;
    pass_drawn_ = false;
    set_state(PowerState::off);
}

// While the instrument is off the clock still runs: steps are given and the instrument ticks.
void Bench::run_while_off() {
    if (pacer_.clock() == Pacer::Clock::none) return;
    if (session_.step_due()) {
        give_step();
    } else if (reached(session_.next_tick())) {
        session_.advance();
        finish_recording_if_due();
    } else {
        finish_recording_if_due();
        wait_for(session_.next_tick());
    }
}

bool Bench::reached(SimTime t) {
    switch (pacer_.clock()) {
        case Pacer::Clock::instant:
            return true;
        case Pacer::Clock::real:
            return pace_.reached(pacer_.real_ms()) >= t;
        default:
            return false;
    }
}

void Bench::wait_for(SimTime t) {
    const std::uint64_t now = pacer_.real_ms();
    pacer_.wait(pace_.paused() ? Pacer::NO_DEADLINE : pace_.real_time_of(t, now));
}

// The splash cannot settle, so a frame is held for its time whatever happens meanwhile; an "ON"
// or a close ends the hold at once.
void Bench::hold_until(SimTime t) {
    while (!reached(t) && !cycle_abandoned()) wait_for(t);
}

void Bench::give_step() {
    session_.give_step();
    after_step();
}

void Bench::after_step() {
    if (!has_script_ || scenario_reported_ || !session_.finished()) return;
    scenario_reported_ = true;
    tell([&](BenchObserver& o) { o.scenario_done(session_.report()); });
}

// --- What the instrument asks of its surroundings. ---

void Bench::present_lcd() {
    if (closing_) return;
    tell([&](BenchObserver& o) { o.presented(session_.now(), in_.frame); });
    if (presented_any_ && std::memcmp(shown_.bytes, in_.frame.bytes, sizeof shown_.bytes) == 0) {
        return;
    }
    presented_any_ = true;
    shown_ = in_.frame;
    tell([&](BenchObserver& o) { o.frame_changed(shown_); });
}

void Bench::lcd_view_hide() {
    pass_drawn_ = true;
    input_since_pass_ = false;
    if (state_ != PowerState::on) set_state(PowerState::on);
}

void Bench::lamp_show(bool lit) {
    if (lit == lamp_lit_) return;
    lamp_lit_ = lit;
    tell([&](BenchObserver& o) { o.lamp_changed(lit); });
}

void Bench::comm_append(const char* line) {
    ++line_count_;
    last_line_ = line;
    std::copy(std::begin(in_.telemetry_packet), std::end(in_.telemetry_packet),
              last_record_.begin());
    tell([&](BenchObserver& o) { o.line_added(last_line_, last_record_); });
}

void Bench::pass_ended(bool state_changed) {
    last_pass_changed_ = state_changed;
}

void Bench::pump_messages() {
    const bool splash_frame = !pass_drawn_;
    pass_drawn_ = false;
    if (pacer_.clock() == Pacer::Clock::none) {
        pacer_.poll();
        return;
    }
    if (ending_) return;
    if (splash_frame) {
        pump_splash_frame();
    } else {
        pump_after_pass(last_pass_changed_);
    }
}

void Bench::pump_splash_frame() {
    pacer_.poll();
    if (cycle_abandoned()) return;
    hold_until(session_.splash_frame_end());
    if (cycle_abandoned()) return;
    // Steps that come due during the splash still see it through: it cannot settle, so they all
    // land before the next frame (keys in the one-slot latch).
    session_.end_splash_frame();
    after_step();
}

// After a pass that changed the state the next one follows at once. After one that changed
// nothing the instrument rests: a due step is given, else the bench waits for an event or the
// time of the next tick, and the tick moves the clock on.
void Bench::pump_after_pass(bool changed) {
    // Told before the host's events run, so an input among them sees whether the instrument rests.
    // An input given since the pass began has changed what the pass looked at.
    session_.pass_ended(changed || input_since_pass_);
    pacer_.poll();
    // "OFF" ends the loop at once; nothing is worth waiting for.
    if (cycle_abandoned() || in_.power_off != 0 || !session_.at_rest()) return;
    if (session_.step_due()) return give_step();
    if (stop_when_played && session_.finished()) {
        // The run ends here: the script is played and the instrument has settled.
        ending_ = true;
        in_.power_off = 1;
        return;
    }
    finish_recording_if_due();
    if (!reached(session_.next_tick())) {
        if (!pacer_.rests()) return;
        wait_for(session_.next_tick());
        if (cycle_abandoned() || in_.power_off != 0 || !session_.at_rest()) return;
        if (session_.step_due()) return give_step();
        if (!reached(session_.next_tick())) return;
    }
    session_.advance();
}

void Bench::set_state(PowerState state) {
    if (state == state_) return;
    state_ = state;
    tell([&](BenchObserver& o) { o.state_changed(state); });
}

// --- The clock and the recording. ---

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

std::string Bench::start_recording(const std::string& path) {
    stop_recording_due_ = false;
    const std::string error = recorder_.start(path, session_.inputs());
    if (error.empty()) record_path_ = path;
    tell([](BenchObserver& o) { o.clock_changed(); });
    return error;
}

void Bench::stop_recording() {
    if (!recorder_.recording()) return;
    stop_recording_due_ = true;
    finish_recording_if_due();
}

// A recording ends where a step could stand, so its closing checks see what the window shows.
void Bench::finish_recording_if_due() {
    if (!stop_recording_due_ || !session_.resting_on_tick()) return;
    stop_recording_due_ = false;
    const std::string error = recorder_.stop_at(session_.now(), last_line_, shown_);
    if (!error.empty()) {
        tell([&](BenchObserver& o) { o.problem("recording: " + error); });
    }
    tell([](BenchObserver& o) { o.clock_changed(); });
}

}  // namespace kv20::session
