// The running instrument for the page until the session room's own bench is here: one owner of
// the instrument, its power cycles and its simulated clock, paced by a host-supplied Pacer and
// telling observers what changed. Its names are those of that bench, so the page's side does not
// change when it takes this one's place.
#pragma once

#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "core/instrument.h"
#include "session/headless_host.h"
#include "session/pace.h"
#include "session/session.h"

namespace kv20::web {

using session::CheckReport;
using session::Script;
using session::SimTime;
using session::Step;

// How a host lets time pass.
class Pacer {
  public:
    static constexpr std::uint64_t NEVER = std::numeric_limits<std::uint64_t>::max();
    virtual ~Pacer() = default;
    // A monotonic clock in milliseconds.
    virtual std::uint64_t real_ms() = 0;
    // Runs the host's pending events without waiting.
    virtual void poll() = 0;
    // Runs events, waiting until the real clock reaches deadline_ms (NEVER: no deadline) or an
    // event has run.
    virtual void wait(std::uint64_t deadline_ms) = 0;
};

enum class PowerState : std::uint8_t { off, starting, on };

class BenchObserver {
  public:
    virtual ~BenchObserver() = default;
    virtual void frame_changed(const LcdFrame&) {}
    virtual void lamp_changed(bool) {}
    virtual void line_added(const std::string&) {}
    virtual void state_changed(PowerState) {}
    virtual void input_given(const Step&) {}
    virtual void clock_changed() {}
    virtual void check_failed(const std::string&) {}
    virtual void scenario_done(const CheckReport&) {}
    virtual void recording_done(const std::string&) {}
};

namespace detail {
struct InstrumentRecord {
    Instrument in{};
};
}  // namespace detail

class Bench : private detail::InstrumentRecord, private session::HeadlessHost {
  public:
    explicit Bench(Pacer& pacer, Script script = {});

    void add_observer(BenchObserver* observer) { observers_.push_back(observer); }
    // Any live input; never blocks: it is given when the run loop next serves its inputs.
    void give(Step input);
    // The one loop: power cycles, splash pacing, settling, steps and ticks; returns on close().
    void run();
    void close();

    void set_rate(double rate);
    void toggle_pause();
    double rate() const { return pace_.rate(); }
    bool paused() const { return pace_.paused(); }
    SimTime now() const { return session_.now(); }
    // A recording always holds every input since the run began; stopping it waits for a moment
    // on which a step could stand, then hands the text to recording_done.
    void start_recording() { recording_ = true; }
    void stop_recording();
    bool recording() const { return recording_; }

    const LcdFrame& frame() const { return shown_frame(); }
    bool lamp_lit() const { return lamp_is_lit(); }
    const std::string& last_line() const { return latest_line(); }
    PowerState state() const { return state_; }
    const Instrument& instrument() const { return in; }
    const session::Session& session() const { return session_; }
    session::Session& session() { return session_; }

  private:
    // session::SessionTarget and InstrumentHost, as far as the stand-in adds to the headless host.
    void press_on() override;
    void present_lcd() override;
    void lamp_show(bool lit) override;
    void comm_append(const char* line) override;
    void pass_ended(bool state_changed) override;
    void pump_messages() override;

    void serve();
    bool reached(SimTime t) { return pace_.reached(pacer_.real_ms()) >= t; }
    std::uint64_t deadline_of(SimTime t);
    void hold_until(SimTime t);
    void rest();
    void after_step();
    void finish_recording_if_due();
    void set_state(PowerState state);
    template <typename F>
    void tell(F f) {
        for (BenchObserver* o : observers_) f(*o);
    }

    Pacer& pacer_;
    session::Session session_;
    session::Pace pace_;
    std::vector<BenchObserver*> observers_;
    std::deque<Step> inbox_;
    PowerState state_ = PowerState::off;
    bool pass_pending_ = false;
    bool last_changed_ = true;
    bool closing_ = false;
    bool has_scenario_ = false;
    bool reported_ = false;
    bool recording_ = false;
    bool stop_recording_due_ = false;
};

}  // namespace kv20::web
