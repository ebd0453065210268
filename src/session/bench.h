// The bench: one running instrument with everything around it that every host shares. It holds
// the Instrument, runs its power cycles (ON, restart, OFF, close), keeps its two switches and the
// sensor, plays the session's simulated clock (ticks every 0.1 s, splash frames of 0.03 s, settle,
// steps due), records, checks, and remembers what the instrument last showed. Every input, from a
// window's control, a key, a link, a scenario file or a recording, enters it once as a step; it
// tells its observers what changed.
//
// A host supplies only its pacer (how simulated time relates to real time, and how the host's own
// events run) and its view (an observer).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/function_ref.h"
#include "base/result.h"
#include "core/host.h"
#include "core/instrument.h"
#include "session/input_history.h"
#include "session/lesson_maker.h"
#include "session/pace.h"
#include "session/recorder.h"
#include "session/run_files.h"
#include "session/session.h"

namespace kv20::session {

enum class PowerState : std::uint8_t { off, starting, on };
// "Off", "Starting", "On", as the window's status bar says it.
const char* power_state_text(PowerState state);

// The seven bytes the instrument sends on its serial line once a second.
using TelemetryRecord = std::array<std::uint8_t, 7>;

class Pacer {
  public:
    virtual ~Pacer() = default;

    enum class Clock : std::uint8_t {
        // Simulated time costs nothing: a fast headless run.
        instant,
        // Simulated time follows the host's real clock at the bench's rate.
        real,
        // No clock at all: whoever drives the bench ticks it and gives it inputs, which act at
        // once (the tests that step the instrument pass by pass).
        none,
    };
    virtual Clock clock() const = 0;
    // The host's monotonic clock in milliseconds; only asked of a real-time pacer.
    virtual std::uint64_t real_ms() { return 0; }
    // Runs the host's pending events without waiting.
    virtual void poll() {}
    // Runs the host's events, waiting until the real clock reaches deadline_ms or until an event
    // has run, whichever comes first. NO_DEADLINE: only an event ends the wait.
    virtual void wait(std::uint64_t deadline_ms) { (void)deadline_ms; }
    // Whether a settled instrument may wait for its next event. A pacer that never rests runs
    // pass after pass, as the panel instrument does.
    virtual bool rests() const { return true; }

    static constexpr std::uint64_t NO_DEADLINE = UINT64_MAX;
};

// What a host's view and its links hear from the bench. Every method has a default, so an
// observer names only what it uses.
class BenchObserver {
  public:
    virtual ~BenchObserver() = default;
    // A presented frame that differs from the one presented before it.
    virtual void frame_changed(const LcdFrame& frame) { (void)frame; }
    virtual void lamp_changed(bool lit) { (void)lit; }
    // A telemetry line reached the communications pane, with the record it stands for.
    virtual void line_added(const std::string& line, const TelemetryRecord& record) {
        (void)line;
        (void)record;
    }
    virtual void state_changed(PowerState state) { (void)state; }
    // An input acted: the slider and the switches follow what a scenario or a link gave.
    virtual void input_given(const Step& input) { (void)input; }
    // The sensor reading the instrument is given, at every setting: a step's, each of a ramp's
    // on its way (which no input_given tells), a hand's on the slider.
    virtual void sensor_set(std::uint32_t reading) { (void)reading; }
    // The clock's rate, its pause or the recording changed.
    virtual void clock_changed() {}
    virtual void check_failed(const std::string& failure) { (void)failure; }
    // A say step gave a caption for the student; empty clears it.
    virtual void caption_changed(const std::string& caption) { (void)caption; }
    // A wait the student is stuck at shows a hint in the caption's place, until caption_changed
    // gives the caption back.
    virtual void hint_shown(const std::string& hint) { (void)hint; }
    // A student's file tried the lesson's step on view again: whoever runs the bench starts the
    // next run from the caption (see run.h).
    virtual void try_again_asked() {}
    // A bench played quickly to a moment (play_quickly_until) has reached it.
    virtual void caught_up() {}
    // The scenario's last step has been given.
    virtual void scenario_done(const CheckReport& report) { (void)report; }
    // Something went wrong that is not a check, such as a recording that could not be finished.
    virtual void problem(const std::string& what) { (void)what; }
    // Every present, changed or not, with its simulated time: for animations and measurements.
    virtual void presented(SimTime time, const LcdFrame& frame) {
        (void)time;
        (void)frame;
    }
    // A pass of the run loop has ended (not a splash frame); changed: it left the instrument's
    // state other than it found it, so another pass follows at once.
    virtual void pass_ended(SimTime time, bool changed) {
        (void)time;
        (void)changed;
    }
};

// "12.0 FF 5 1 80 64 0 64": a telemetry line with its simulated time, as --lines writes it.
std::string timed_line(SimTime time, const std::string& line);

// What a run asks of its bench before it starts, from the command line or a page: the clock's
// rate, a recording from the start, the telemetry lines into a file.
struct RunPlan {
    double rate = 1.0;
    std::string record_path;  // empty: not recording from the start
    std::string lines_path;   // empty: the lines are not written
    // A headless run: ends once the script has been played and the instrument has settled.
    bool stop_when_played = false;
};

class Bench : public InstrumentHost, public SessionTarget {
  public:
    // Every host builds its bench this way: its pacer, where the run's files live (pictures read
    // and written, a recording, the lines) and the script to play (none: the instrument waits
    // for its user). It holds an instrument of its own.
    Bench(Pacer& pacer, RunFiles& files, Script script = {});
    // Works on the caller's instrument (tests that look into it).
    Bench(Pacer& pacer, RunFiles& files, Instrument& in, Script script = {});
    ~Bench() override;
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    void add_observer(BenchObserver* observer);
    void remove_observer(BenchObserver* observer);

    // --- Inputs. ---
    // An input from any source. On a clock it is stamped by the session and acts where a step of
    // its time would; without one it acts at once. It never runs the instrument itself: "ON"
    // while off only asks run() to power up.
    void give(Step input);

    // --- The loop. ---
    // Runs the bench until close(), powering the instrument up whenever "ON" is given; with
    // stop_when_played, until the script has been played and the instrument has settled; with
    // stop_when_off, once the instrument is off and nothing asks it on (a test's power cycle).
    void run();
    bool stop_when_played = false;
    bool stop_when_off = false;
    // Ends the running power cycle and makes run() return; nothing is presented after it. A run
    // that records or writes its lines ends where a replay of its recording can end too: unless
    // the clock already rests on a tick, it first plays on without waiting (through the rest of
    // the splash, or until the passes settle) to the next such rest, giving nothing new, and
    // writes the lines that come due; a few simulated seconds at most, milliseconds of the
    // processor's time. Any other run ends at once.
    void close();
    bool closed() const { return closing_ && cycle_ == Cycle::off; }
    bool closing() const { return closing_; }

    // Sets the bench up as the plan asks; the first thing that cannot be done is the error
    // ("cannot record into FILE: why"), and nothing after it is done.
    Status set_up(const RunPlan& plan);

    // --- The clock (real-time pacers). ---
    void set_rate(double rate);
    void toggle_pause();
    double rate() const { return pace_.rate(); }
    bool paused() const { return pace_.paused(); }
    SimTime now() const { return session_.now(); }

    // --- Recording and the lines. ---
    // Starts recording into path, from the start of the run. Fails, touching no file, once an
    // input could not be kept in the run's history.
    Status start_recording(const std::string& path);
    // Every input and caption given since the run began, in the order given, with the times they
    // acted at: playing them from the start gives the same run. Read back from the run's spool,
    // one step at a time; an error when an input could not be kept (a problem told at the time).
    Status for_each_input_so_far(FunctionRef<void(const Step& input)> each);
    // The same, all at once: as much memory as the steps, so for a run of any length prefer the
    // above.
    Result<std::vector<Step>> inputs_so_far();
    // Stops at the next moment the clock rests on a tick (at once, nearly always).
    void stop_recording();
    bool recording() const { return recorder_.recording(); }
    const std::string& recording_path() const { return recorder_.path(); }
    // Writes every telemetry line from now on into path with its simulated time.
    Status write_lines(const std::string& path);
    // Ends the recording (with its closing checks when the clock rests on a tick, as stopping it
    // does) and the lines, after the play to a rest that close() asks for if run() has not done it.
    // The first thing the run wrote that did not reach its file whole, during the run or now, is
    // the error; a host ends with it.
    Status finish();
    // --- A lesson made by doing it (see lesson_maker.h). ---
    // Starts making the lesson name (NAME.scenario, with NAME.student beside it); the inputs given
    // so far become its set-up. Refused, with why, when its folder cannot take new files.
    // Plays the simulated clock as fast as it goes up to t, then on at the rate set from there:
    // a lesson replayed to the step a student tries again.
    void play_quickly_until(SimTime t) { quick_until_ = t; }
    // Ends the scenario playing where it stands and leaves the instrument to the user (a
    // demonstration taken over); its report says what it checked so far.
    void take_over();
    Status start_lesson(const std::string& name);
    // A caption the instructor typed: a say step of the lesson at this moment, shown at once.
    void lesson_caption(const std::string& text);
    // Ends the making and saves the lesson and its student file, under the first free name.
    Status stop_lesson();
    // Saves again, elsewhere, a lesson that stop_lesson() could not save; nothing is lost.
    Status save_lesson(const std::string& name);
    bool making_lesson() const { return lesson_.making(); }
    bool lesson_unsaved() const { return lesson_.unsaved(); }
    const std::string& lesson_path() const { return lesson_.path(); }

    // Writes what the LCD shows now into a picture named name (a PNG; .pbm for a PBM).
    Status write_picture(const std::string& name) { return files_.write(name, shown_); }

    // --- What the instrument last showed, and its surroundings (and the SessionTarget's below).
    // ---
    const TelemetryRecord& last_record() const { return last_record_; }
    std::uint64_t line_count() const { return line_count_; }
    PowerState state() const { return state_; }
    bool calibrate() const { return calibrate_; }
    bool keyfast() const { return keyfast_; }
    bool has_script() const { return has_script_; }
    const Session& session() const { return session_; }
    Instrument& instrument() { return in_; }
    const Instrument& instrument() const { return in_; }
    std::uint64_t power_cycles() const { return power_cycles_; }

    // --- InstrumentHost: what the instrument asks of its surroundings. ---
    void present_lcd() override;
    void pump_messages() override;
    void lcd_view_hide() override;
    void lcd_view_show() override {}
    void lamp_show(bool lit) override;
    void comm_append(const char* line) override;
    bool factory_switch() override { return calibrate_; }
    bool fast_switch() override { return keyfast_; }
    bool cycle_abandoned() override { return cycle_ == Cycle::restarting || closing_; }
    void pass_ended(bool state_changed) override;

    // --- SessionTarget: how a step acts on the instrument. ---
    void press_on() override;
    void press_off() override { in_.power_off = 1; }
    void key(KeyEvent key) override;
    void slide(std::uint32_t reading) override;
    void set_calibrate(bool on) override { calibrate_ = on; }
    void set_keyfast(bool on) override { keyfast_ = on; }
    void tick() override;
    std::uint32_t sensor_reading() const override { return sensor_; }
    // From "ON" until that power cycle has ended.
    bool powered() const override { return cycle_ != Cycle::off && cycle_ != Cycle::asked; }
    const LcdFrame& shown_frame() const override { return shown_; }
    bool lamp_is_lit() const override { return lamp_lit_; }
    const std::string& latest_line() const override { return last_line_; }

  private:
    // Where the power cycles stand: off; "ON" given while off, waiting for run() to power up;
    // running; abandoned by an "ON", to start afresh; ending because the script has been played.
    enum class Cycle : std::uint8_t { off, asked, running, restarting, ending };
    // What the pass that has just ended told the pump after it.
    struct PassEnd {
        bool drawn = false;        // it drew: the pump ends a pass, not a splash frame
        bool changed = true;       // it changed the instrument's state
        bool input_since = false;  // an input came while it ran
    };

    void wire();
    void run_power_cycles();
    void pump_splash_frame();
    void pump_after_pass(bool changed);
    void run_while_off();
    bool ended_on_tick();
    bool reached(SimTime t);
    void wait_for(SimTime t);
    void hold_until(SimTime t);
    void give_step();
    void after_step();
    void finish_recording_if_due();
    void write_line(const std::string& text);
    void report_problem(const std::string& what);
    void set_state(PowerState state);
    void given(const Step& input);
    template <typename Call>
    void tell(Call call);

    Pacer& pacer_;
    RunFiles& files_;
    std::unique_ptr<Instrument> own_;  // empty when the caller holds the instrument
    Instrument& in_;
    SimTime quick_until_ = 0;
    // Known before the script moves into the session: a recording of a day is not copied.
    bool has_script_ = false;
    Session session_;
    Pace pace_;
    InputHistory history_;
    Recorder recorder_;
    LessonMaker lesson_;
    bool stop_recording_due_ = false;
    std::unique_ptr<TextOutput> lines_;
    std::string lines_path_;
    std::string trouble_;  // the first problem of the run
    std::vector<BenchObserver*> observers_;

    LcdFrame shown_{};
    bool presented_any_ = false;
    bool lamp_lit_ = true;  // the lamp is red until the first pass
    std::string last_line_;
    TelemetryRecord last_record_{};
    std::uint64_t line_count_ = 0;
    PowerState state_ = PowerState::off;
    bool calibrate_ = false;
    bool keyfast_ = false;
    std::uint32_t sensor_ = 0;
    bool scenario_reported_ = false;

    bool started_ = false;  // the clock has started with the first run()
    Cycle cycle_ = Cycle::off;
    bool closing_ = false;
    // Closed while recording or writing the lines, and playing on to a rest on a tick first.
    bool playing_to_rest_ = false;
    bool in_run_ = false;
    std::uint64_t power_cycles_ = 0;
    PassEnd pass_;
};

// Simulated time as fast as the machine allows: a headless run of a scenario.
class InstantPacer : public Pacer {
  public:
    Clock clock() const override { return Clock::instant; }
};

// Every telemetry line, in order: the communications pane of a host without a display.
class LineLog : public BenchObserver {
  public:
    void line_added(const std::string& line, const TelemetryRecord& record) override {
        (void)record;
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};

}  // namespace kv20::session
