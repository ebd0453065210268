#include "session/bench.h"

#include <algorithm>
#include <cstring>

#include "core/power.h"
#include "lcd_text/lcd_words.h"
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

std::string timed_line(SimTime time, const std::string& line) {
    std::string t = std::to_string(time / 1000) + "." + std::to_string(time % 1000 / 100);
    if (time % 100 != 0) t += std::to_string(time % 100 / 10);
    return t + " " + line + "\n";
}

namespace {

// A loaded file is a script even when it holds no step: its run ends at once with nothing checked.
bool is_script(const Script& script) {
    return !script.steps.empty() || !script.by_hand.empty() || !script.name.empty();
}

}  // namespace

Bench::Bench(Pacer& pacer, RunFiles& files, Script script)
    : pacer_(pacer),
      files_(files),
      own_(std::make_unique<Instrument>()),
      in_(*own_),
      has_script_(is_script(script)),
      session_(*this, files, std::move(script)),
      history_(files),
      recorder_(files),
      lesson_(files) {
    wire();
}

Bench::Bench(Pacer& pacer, RunFiles& files, Instrument& in, Script script)
    : pacer_(pacer),
      files_(files),
      in_(in),
      has_script_(is_script(script)),
      session_(*this, files, std::move(script)),
      history_(files),
      recorder_(files),
      lesson_(files) {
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
    session_.screen_words = [this] { return lcd_words(in_, shown_); };
    session_.on_hint = [this](const std::string& hint) {
        tell([&](BenchObserver& o) { o.hint_shown(hint); });
    };
    session_.on_try_again = [this] { tell([](BenchObserver& o) { o.try_again_asked(); }); };
}

// Observers made after the bench are gone by now: what the end brings is not told, only done.
Bench::~Bench() {
    observers_.clear();
    (void)finish();
}

Status Bench::finish() {
    if (playing_to_rest_ && !in_run_) run();
    if (lines_) {
        const Status closed = lines_->close();
        lines_.reset();
        if (!closed)
            report_problem("cannot write the lines into " + lines_path_ + ": " + closed.error());
    }
    if (lesson_.making()) {
        const Status stopped = lesson_.stop(session_.now(), shown_);
        if (!stopped)
            report_problem("making the lesson " + lesson_.path() + ": " + stopped.error());
    }
    if (recorder_.recording()) {
        const Status stopped = session_.resting_on_tick()
                                   ? recorder_.stop_at(session_.now(), last_line_, shown_)
                                   : recorder_.stop();
        if (!stopped) report_problem("recording into " + recorder_.path() + ": " + stopped.error());
    }
    if (trouble_.empty()) return {};
    return failure(trouble_);
}

void Bench::report_problem(const std::string& what) {
    if (trouble_.empty()) trouble_ = what;
    tell([&](BenchObserver& o) { o.problem(what); });
}

void Bench::add_observer(BenchObserver* observer) {
    observers_.push_back(observer);
}

void Bench::remove_observer(BenchObserver* observer) {
    std::erase(observers_, observer);
}

template <typename Call>
void Bench::tell(Call call) {
    // By place, not by iterator: an observer told may add another (a run handing its bench over).
    for (std::size_t i = 0; i < observers_.size(); ++i) call(*observers_[i]);
}

void Bench::given(const Step& input) {
    pass_.input_since = true;
    if (history_.whole()) {
        if (const Status kept = history_.add(input); !kept) {
            report_problem("cannot keep the inputs given so far (" + kept.error() +
                           "): a recording started from now on would not replay the run");
        }
    }
    if (recorder_.recording()) {
        if (const Status kept = recorder_.record(input); !kept)
            report_problem("recording into " + recorder_.path() + ": " + kept.error());
    }
    lesson_.input(input, shown_);
    tell([&](BenchObserver& o) { o.input_given(input); });
}

void Bench::take_over() {
    session_.take_over();
    after_step();
}

Status Bench::start_lesson(const std::string& name) {
    auto given = inputs_so_far();
    if (!given) return failure("cannot make the lesson " + name + ": " + given.error());
    if (const Status started = lesson_.start(name, *given); !started) return started;
    tell([](BenchObserver& o) { o.clock_changed(); });
    return {};
}

Status Bench::save_lesson(const std::string& name) {
    return lesson_.save(name);
}

void Bench::lesson_caption(const std::string& text) {
    if (!lesson_.making()) return;
    lesson_.caption(session_.now(), text);
    tell([&](BenchObserver& o) { o.caption_changed(text); });
}

Status Bench::stop_lesson() {
    const Status stopped = lesson_.stop(session_.now(), shown_);
    tell([](BenchObserver& o) { o.clock_changed(); });
    return stopped;
}

// --- Inputs. ---

void Bench::give(Step input) {
    if (closing_ || playing_to_rest_) return;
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
    switch (cycle_) {
        case Cycle::off:
            cycle_ = Cycle::asked;
            break;
        case Cycle::running:
            // The running cycle is abandoned; the outermost loop in run_power_cycles starts it
            // afresh, so however often "ON" is pressed one run loop is ever on the stack.
            cycle_ = Cycle::restarting;
            break;
        default:
            break;
    }
}

void Bench::key(KeyEvent key) {
    post_key(in_, key);
}

void Bench::slide(std::uint32_t reading) {
    sensor_ = reading;
    in_.adc_input = reading;
    tell([&](BenchObserver& o) { o.sensor_set(reading); });
}

void Bench::tick() {
    tick_100ms(in_);
}

// --- The loop. ---

void Bench::run() {
    // A file with no step (empty, or only comments) is played the moment it starts: every host
    // hears so at once, as the headless player says it.
    after_step();
    if (!started_) {
        // The simulated clock starts with the loop; a rate set before stays.
        started_ = true;
        pace_.start(pacer_.real_ms());
    }
    in_run_ = true;
    while (!closing_) {
        if (cycle_ == Cycle::asked) {
            run_power_cycles();
            continue;
        }
        if (ended_on_tick()) break;
        // Without a clock nothing happens while off until the driver gives the next input.
        if (!playing_to_rest_ && (stop_when_off || pacer_.clock() == Pacer::Clock::none ||
                                  (stop_when_played && session_.finished()))) {
            break;
        }
        run_while_off();
    }
    in_run_ = false;
}

// A recording and the lines must end where a replay of the recording ends: on a tick on which the
// instrument rests, which is all the format can name. A replay powers up and runs the splash to
// its end whenever the run was cut, so the run does the same before it closes, as fast as it can;
// meanwhile nothing new is given, so the recording stays as it was when the run was ended.
void Bench::close() {
    if (closing_ || playing_to_rest_) return;
    if ((recorder_.recording() || lines_) && pacer_.clock() != Pacer::Clock::none) {
        session_.hold_new_steps();
        if (cycle_ == Cycle::asked || !session_.resting_on_tick()) {
            playing_to_rest_ = true;
            return;
        }
    }
    closing_ = true;
    if (cycle_ == Cycle::asked) cycle_ = Cycle::off;
}

// Closes a bench that has played on to its rest on a tick.
bool Bench::ended_on_tick() {
    if (!playing_to_rest_ || cycle_ == Cycle::asked || !session_.resting_on_tick()) return false;
    playing_to_rest_ = false;
    closing_ = true;
    return true;
}

void Bench::run_power_cycles() {
    cycle_ = Cycle::running;
    do {
        cycle_ = Cycle::running;
        ++power_cycles_;
        set_state(PowerState::starting);
        power_on(in_, *this);
    } while (cycle_ == Cycle::restarting && !closing_);
    cycle_ = Cycle::off;
    pass_.drawn = false;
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
    if (playing_to_rest_) return true;
    if (quick_until_ != 0) {
        if (t <= quick_until_) return true;
        // From here on the real clock leads again, from this moment.
        pace_.start(pacer_.real_ms(), quick_until_);
        quick_until_ = 0;
        tell([](BenchObserver& o) { o.caught_up(); });
    }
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
    lesson_.frame_changed(session_.now(), shown_);
    tell([&](BenchObserver& o) { o.frame_changed(shown_); });
}

void Bench::lcd_view_hide() {
    pass_.drawn = true;
    pass_.input_since = false;
    if (state_ != PowerState::on) set_state(PowerState::on);
}

void Bench::lamp_show(bool lit) {
    if (lit == lamp_lit_) return;
    lamp_lit_ = lit;
    lesson_.lamp_changed(session_.now(), lit);
    tell([&](BenchObserver& o) { o.lamp_changed(lit); });
}

void Bench::comm_append(const char* line) {
    ++line_count_;
    last_line_ = line;
    std::copy(std::begin(in_.telemetry_packet), std::end(in_.telemetry_packet),
              last_record_.begin());
    if (lines_) write_line(timed_line(session_.now(), last_line_));
    tell([&](BenchObserver& o) { o.line_added(last_line_, last_record_); });
}

void Bench::write_line(const std::string& text) {
    const Status written = lines_->write(text);
    if (written) return;
    lines_.reset();
    report_problem("cannot write the lines into " + lines_path_ + ": " + written.error());
}

void Bench::pass_ended(bool state_changed) {
    pass_.changed = state_changed;
    tell([&](BenchObserver& o) { o.pass_ended(session_.now(), state_changed); });
}

void Bench::pump_messages() {
    const bool splash_frame = !pass_.drawn;
    pass_.drawn = false;
    if (pacer_.clock() == Pacer::Clock::none) {
        pacer_.poll();
        return;
    }
    if (cycle_ == Cycle::ending) return;
    if (splash_frame) {
        pump_splash_frame();
    } else {
        pump_after_pass(pass_.changed);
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
    session_.pass_ended(changed || pass_.input_since);
    pacer_.poll();
    // "OFF" ends the loop at once; nothing is worth waiting for.
    if (cycle_abandoned() || in_.power_off != 0 || !session_.at_rest()) return;
    if (session_.step_due()) return give_step();
    if (stop_when_played && session_.finished()) {
        // The run ends here: the script is played and the instrument has settled.
        cycle_ = Cycle::ending;
        in_.power_off = 1;
        return;
    }
    finish_recording_if_due();
    if (ended_on_tick()) return;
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

Status Bench::set_up(const RunPlan& plan) {
    set_rate(plan.rate);
    if (!plan.record_path.empty()) {
        const Status started = start_recording(plan.record_path);
        if (!started)
            return failure("cannot record into " + plan.record_path + ": " + started.error());
    }
    if (!plan.lines_path.empty()) {
        const Status opened = write_lines(plan.lines_path);
        if (!opened) {
            return failure("cannot write the lines into " + plan.lines_path + ": " +
                           opened.error());
        }
    }
    return {};
}

Status Bench::start_recording(const std::string& path) {
    stop_recording_due_ = false;
    const Status started = recorder_.start(path, history_);
    tell([](BenchObserver& o) { o.clock_changed(); });
    return started;
}

Status Bench::for_each_input_so_far(FunctionRef<void(const Step& input)> each) {
    return history_.for_each(each);
}

Result<std::vector<Step>> Bench::inputs_so_far() {
    std::vector<Step> steps;
    const Status read = history_.for_each([&steps](const Step& input) { steps.push_back(input); });
    if (!read) return Error{read.error()};
    return steps;
}

Status Bench::write_lines(const std::string& path) {
    if (lines_) (void)lines_->close();
    auto opened = files_.open_text(path);
    if (!opened) return Error{opened.error()};
    lines_ = std::move(*opened);
    lines_path_ = path;
    return {};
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
    const Status stopped = recorder_.stop_at(session_.now(), last_line_, shown_);
    if (!stopped) report_problem("recording into " + recorder_.path() + ": " + stopped.error());
    tell([](BenchObserver& o) { o.clock_changed(); });
}

}  // namespace kv20::session
