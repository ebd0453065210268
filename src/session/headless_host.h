// The instrument's host without a display: what the window does (ON, OFF, close, keys, sensor,
// switches, ticks), with the LCD, the lamp and the telemetry lines kept in memory. With a session
// attached it plays the session's clock in its pump_messages as fast as the machine allows; the
// tests' scripted host builds on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/instrument.h"
#include "session/session.h"

namespace kv20::session {

class HeadlessHost : public InstrumentHost, public SessionTarget {
  public:
    explicit HeadlessHost(Instrument& in) : in_(in) {}

    // Plays this session from now on; the run ends (the instrument is switched off) once the
    // session has no step left and the instrument has settled.
    void attach(Session* session) { session_ = session; }
    // Runs the attached session from where it stands to its last step.
    void play();
    // Told of every frame presented, with the simulated time (for an animation of the run).
    std::function<void(SimTime time, const LcdFrame& frame)> on_present;
    // Told of every telemetry line, with the simulated time it came at.
    std::function<void(SimTime time, const std::string& line)> on_line;

    // The window's inputs.
    void press_on() override;
    void press_off() override { in_.power_off = 1; }
    void close();
    void key(KeyEvent key) override;
    void slide(std::uint32_t reading) override { in_.adc_input = reading; }
    std::uint32_t sensor_reading() const override { return in_.adc_input; }
    void set_calibrate(bool on) override { factory = on; }
    void set_keyfast(bool on) override { fast = on; }
    void tick() override;
    void tick(int count) {
        for (int i = 0; i < count; ++i) tick();
    }
    bool powered() const override { return running_; }

    // InstrumentHost.
    void present_lcd() override;
    void pump_messages() override;
    void lcd_view_hide() override {}
    void lcd_view_show() override {}
    void lamp_show(bool lit) override { lamp_lit = lit; }
    void comm_append(const char* line) override;
    bool factory_switch() override { return factory; }
    bool fast_switch() override { return fast; }
    bool cycle_abandoned() override { return restart_ || closing_; }
    void pass_ended(bool state_changed) override;

    // What the window shows.
    const LcdFrame& shown_frame() const override { return shown_; }
    bool lamp_is_lit() const override { return lamp_lit; }
    const std::string& latest_line() const override { return last_line; }

    // The switches.
    bool factory = false;
    bool fast = false;

    // The communications pane; lines are kept only while keep_lines is set.
    std::vector<std::string> lines;
    bool keep_lines = true;
    std::uint64_t line_count = 0;
    std::string last_line;
    bool lamp_lit = true;  // the window's lamp is red until the first pass

    // Nesting of power_on and the number of power cycles started.
    int depth = 0;
    int max_depth = 0;
    std::uint64_t power_cycles = 0;
    bool running() const { return running_; }
    bool closed() const { return closed_; }

    Instrument& instrument() { return in_; }

  protected:
    // A close was asked for: nothing may be drawn from now on.
    bool closing() const { return closing_; }

  private:
    void play_pump(bool pass, bool changed);

    Instrument& in_;
    Session* session_ = nullptr;
    LcdFrame shown_{};
    bool running_ = false;
    bool restart_ = false;
    bool closing_ = false;
    bool closed_ = false;
    bool pass_pending_ = false;
    bool last_pass_changed_ = true;
    bool ending_ = false;
};

}  // namespace kv20::session
