// A host for whole-instrument tests: the headless host of the session room, which does what the
// window does (ON, OFF, close, keys, slider, switches, ticks), plus counts of what the instrument
// asks of it and on_pump, through which a test acts between passes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/headless_host.h"

namespace kv20::test {

class ScriptHost : public session::HeadlessHost {
  public:
    explicit ScriptHost(Instrument& in) : HeadlessHost(in) {}

    // Called inside every pump_messages, where the window's handlers run. pump_count is 1 for the
    // first pump since the host was made.
    std::function<void(ScriptHost&)> on_pump;

    void press_on() override;

    // Convenience: switch on and run until n passes have run after the splash, then "OFF".
    // on_pump still runs first in every pump.
    void run_passes(std::uint64_t n);

    // InstrumentHost.
    void present_lcd() override;
    void pump_messages() override;
    void lcd_view_hide() override;
    void lcd_view_show() override;
    void lamp_show(bool lit) override;

    // What the instrument asked for.
    std::uint64_t presents = 0;
    std::uint64_t pumps = 0;
    std::uint64_t hides = 0;
    std::uint64_t shows = 0;
    std::uint64_t lamp_calls = 0;
    // Presented frames, kept only while keep_frames is set.
    bool keep_frames = false;
    std::vector<LcdFrame> frames;

    // Passes are presents that follow a hide; splash frames are presented without one.
    std::uint64_t passes() const { return hides; }
    std::uint64_t splash_frames() const { return presents - hides; }

    // The deepest stack seen in pump_messages, in bytes from press_on.
    std::size_t min_stack_use = SIZE_MAX;
    std::size_t max_stack_use = 0;
    // Anything presented or drawn after the close was asked for.
    std::uint64_t after_close = 0;

  private:
    const char* stack_base_ = nullptr;
    std::uint64_t stop_after_passes_ = 0;
};

}  // namespace kv20::test
