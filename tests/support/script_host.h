// A bench for whole-instrument tests: the bench of the session room, paced by the test itself.
// Without a script there is no clock: the test ticks the instrument and gives its inputs from
// on_pump, which runs inside every pump_messages, where a window's handlers run, and they act at
// once. With a script the bench plays it on the instant clock, as a headless run does. It counts
// what the instrument asks of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/bench.h"

namespace kv20::test {

// Where a script host's files live: in memory, made before the bench that is handed them.
struct ScriptFiles {
    session::MemoryFiles files;
};

class ScriptHost : public ScriptFiles, public session::Pacer, public session::Bench {
  public:
    explicit ScriptHost(Instrument& in, session::Script script = {});
    ~ScriptHost() override;

    // Called inside every pump_messages, where the window's handlers run. pump_count is 1 for the
    // first pump since the host was made.
    std::function<void(ScriptHost&)> on_pump;
    // Told of every frame presented, with the simulated time.
    std::function<void(session::SimTime time, const LcdFrame& frame)> on_present;

    // "ON": while off, the whole power cycle runs before this returns, as a click on the window's
    // "ON" does; while on, the running cycle is abandoned and starts afresh.
    void press_on() override;
    // Convenience: switch on and run until n passes have run after the splash, then "OFF".
    // on_pump still runs first in every pump.
    void run_passes(std::uint64_t n);
    // Plays the script to its end.
    void play();
    void tick(int count) {
        for (int i = 0; i < count; ++i) tick();
    }
    using Bench::tick;

    // Pacer.
    Clock clock() const override { return has_script() ? Clock::instant : Clock::none; }
    void poll() override;

    // InstrumentHost.
    void present_lcd() override;
    void pump_messages() override;
    void lcd_view_hide() override;
    void lcd_view_show() override;
    void lamp_show(bool lit) override;
    void comm_append(const char* line) override;

    // The communications pane; lines are kept only while keep_lines is set.
    std::vector<std::string> lines;
    bool keep_lines = true;
    std::uint64_t line_count = 0;
    std::string last_line;
    bool lamp_lit = true;  // the window's lamp is red until the first pass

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

    // Nesting of the power cycles' loop.
    int depth = 0;
    int max_depth = 0;
    // The deepest stack seen in pump_messages, in bytes from press_on.
    std::size_t min_stack_use = SIZE_MAX;
    std::size_t max_stack_use = 0;
    // Anything presented or drawn after the close was asked for.
    std::uint64_t after_close = 0;

  private:
    void run_nested();

    const char* stack_base_ = nullptr;
    std::uint64_t stop_after_passes_ = 0;
};

}  // namespace kv20::test
