// The window on the session's simulated clock: the ticks, the splash frames' pacing and every input
// go through one session::Session, as in a headless run, so a scenario played in the window and a
// recording of the window replay exactly. The driver also holds what belongs to that clock: the
// rate (x1, x10, x60), pause, recording and the scenario being played.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/instrument.h"
#include "session/pace.h"
#include "session/recorder.h"
#include "session/session.h"

class QTimer;
class QEventLoop;

namespace kv20::host {

// What the driver needs of the window.
class ScenarioWindow {
  public:
    virtual ~ScenarioWindow() = default;
    // Performs the input as its control does (press "ON", post a key, move the slider, tick a
    // switch). The driver calls this only when the session gives the input.
    virtual void give_input(const session::Step& input) = 0;
    // From "ON" until that power cycle has ended; and whether the running cycle is being left.
    virtual bool instrument_running() const = 0;
    virtual bool power_cycle_abandoned() = 0;
    virtual const LcdFrame& lcd_frame() const = 0;
    // One short word or two in a field of the status bar, made on first use.
    virtual void show_status(const QString& field, const QString& text) = 0;
};

// What the command line asks of the session clock in the window.
struct SessionSetup {
    session::Script script;   // no steps: nothing to play
    std::string record_path;  // empty: not recording from the start
    std::string lines_path;   // empty: the telemetry lines go to the pane only
    double rate = 1.0;
};

class ScenarioDriver : public QObject, public session::SessionTarget {
  public:
    ScenarioDriver(ScenarioWindow& window, Instrument& in, session::Script script = {});
    ~ScenarioDriver() override;

    // Starts the clock; the scenario's steps (if any) play from here.
    void start();

    // --- The window's side. ---
    // An input the user gave: it goes to the session, which gives it back through give_input when
    // its time comes. Returns false while the driver itself is giving an input, so the window's
    // handler then performs it.
    bool route(const session::Step& input);
    // Takes the place of the window's pump_messages.
    void pump(bool splash_frame, bool state_changed);
    // Ends a wait of the driver's at once ("ON" again, a close).
    void wake();
    // What the window tells the driver of the instrument's output.
    void note_line(const char* line);
    void note_lamp(bool lit) { lamp_lit_ = lit; }
    // The switches as the session has set them (the boxes follow).
    bool calibrate() const { return calibrate_; }
    bool keyfast() const { return keyfast_; }

    // --- The clock and the recording, from keys and the command line. ---
    void set_rate(double rate);
    void toggle_pause();
    bool paused() const { return pace_.paused(); }
    double rate() const { return pace_.rate(); }
    // Starts recording into path (from the start of the run); returns an error text.
    std::string start_recording(const std::string& path);
    // Stops at the next moment the clock rests on a tick (at once, nearly always).
    void stop_recording();
    bool recording() const { return recorder_.recording(); }
    // Writes every telemetry line from now on into path with its simulated time; returns an
    // error text.
    std::string write_lines(const std::string& path);
    const std::string& recording_path() const { return record_path_; }

    session::Session& session() { return *session_; }
    // Told of every failed check (the window also prints it on standard error).
    std::function<void(const std::string&)> on_failure;

    // --- session::SessionTarget: the session gives its steps to the window through these. ---
    void press_on() override;
    void press_off() override;
    void key(KeyEvent key) override;
    void slide(std::uint32_t reading) override;
    void set_calibrate(bool on) override;
    void set_keyfast(bool on) override;
    void tick() override;
    std::uint32_t sensor_reading() const override { return in_.adc_input; }
    bool powered() const override { return window_.instrument_running(); }
    const LcdFrame& shown_frame() const override { return window_.lcd_frame(); }
    bool lamp_is_lit() const override { return lamp_lit_; }
    const std::string& latest_line() const override { return last_line_; }

  private:
    std::uint64_t real_ms() const { return static_cast<std::uint64_t>(clock_.elapsed()); }
    void give(const session::Step& input);
    // While the instrument is off the clock runs from the timer.
    void on_timer();
    void run_while_off();
    void arm_timer();
    bool reached(session::SimTime t) const { return pace_.reached(real_ms()) >= t; }
    void hold_until(session::SimTime t);
    void after_step();
    void finish_recording_if_due();
    void update_status();

    ScenarioWindow& window_;
    Instrument& in_;
    std::unique_ptr<session::Session> session_;
    session::Pace pace_;
    session::Recorder recorder_;
    std::string record_path_;
    bool stop_recording_due_ = false;
    QElapsedTimer clock_;
    QTimer* timer_ = nullptr;
    QEventLoop* hold_ = nullptr;
    std::string last_line_;
    std::ofstream lines_;
    bool lamp_lit_ = true;
    bool calibrate_ = false;
    bool keyfast_ = false;
    bool giving_ = false;
    bool scenario_reported_ = false;
    bool has_scenario_ = false;
};

}  // namespace kv20::host
