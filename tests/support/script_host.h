// A host for whole-instrument tests: it does what the window does (ON, OFF, close, keys, slider,
// switches, ticks), counts and records what the instrument asks of it, and lets a test act
// between passes through on_pump.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/host.h"
#include "core/instrument.h"

namespace kv20::test {

class ScriptHost : public InstrumentHost {
  public:
    explicit ScriptHost(Instrument& in) : in_(in) {}

    // Called inside every pump_messages, where the window's handlers run. pump_count is 1 for the
    // first pump since the host was made.
    std::function<void(ScriptHost&)> on_pump;

    // The window's inputs.
    void press_on();
    void press_off() { in_.power_off = 1; }
    void close();
    void key(KeyEvent key);
    void slide(std::uint32_t position);
    void tick(int count = 1);

    // Convenience: switch on and run until n passes have run after the splash, then "OFF".
    // on_pump still runs first in every pump.
    void run_passes(std::uint64_t n);

    // InstrumentHost.
    void present_lcd() override;
    void pump_messages() override;
    void lcd_view_hide() override;
    void lcd_view_show() override;
    void lamp_show(bool lit) override;
    void comm_append(const char* line) override;
    bool factory_switch() override { return factory; }
    bool fast_switch() override { return fast; }
    bool cycle_abandoned() override { return restart_ || closing_; }

    // Switches.
    bool factory = false;
    bool fast = false;

    // What the instrument asked for.
    std::uint64_t presents = 0;
    std::uint64_t pumps = 0;
    std::uint64_t hides = 0;
    std::uint64_t shows = 0;
    std::uint64_t lamp_calls = 0;
    bool lamp_lit = true;  // the window's lamp is red until the first pass
    std::vector<std::string> lines;
    bool keep_lines = true;
    std::uint64_t line_count = 0;
    std::string last_line;
    // Presented frames, kept only while keep_frames is set.
    bool keep_frames = false;
    std::vector<LcdFrame> frames;

    // Passes are presents that follow a hide; splash frames are presented without one.
    std::uint64_t passes() const { return hides; }
    std::uint64_t splash_frames() const { return presents - hides; }

    // Nesting of power_on and the deepest stack seen in pump_messages, in bytes from press_on.
    int depth = 0;
    int max_depth = 0;
    std::uint64_t power_cycles = 0;
    std::size_t min_stack_use = SIZE_MAX;
    std::size_t max_stack_use = 0;
    bool running() const { return running_; }
    bool closed() const { return closed_; }
    // Anything presented or drawn after the close was asked for.
    std::uint64_t after_close = 0;

    Instrument& instrument() { return in_; }

  private:
    Instrument& in_;
    bool running_ = false;
    bool restart_ = false;
    bool closing_ = false;
    bool closed_ = false;
    const char* stack_base_ = nullptr;
    std::uint64_t stop_after_passes_ = 0;
};

}  // namespace kv20::test
