// How far a real-time host lets the simulated clock run: simulated time follows a monotonic real
// clock at a rate (1, 10, 60 ...), and stands still while paused. The host tells the session to
// advance only up to reached(); inputs and passes go on while paused, only the ticks wait.
#pragma once

#include <cstdint>

#include "formats/scenario.h"

namespace kv20::session {

class Pace {
  public:
    // real_ms: the host's monotonic clock at the moment the simulated clock reads sim.
    void start(std::uint64_t real_ms, SimTime sim = 0);
    // The rate changes from this moment on; time already reached stays reached.
    void set_rate(double rate, std::uint64_t real_ms);
    void pause(std::uint64_t real_ms);
    void resume(std::uint64_t real_ms);

    double rate() const { return rate_; }
    bool paused() const { return paused_; }
    // The simulated time the real clock has reached.
    SimTime reached(std::uint64_t real_ms) const;
    // The real time at which the simulated clock reaches sim, for a timer; not before real_ms.
    // While paused there is none: the host waits for an event instead.
    std::uint64_t real_time_of(SimTime sim, std::uint64_t real_ms) const;

  private:
    void rebase(std::uint64_t real_ms);

    std::uint64_t base_real_ = 0;
    SimTime base_sim_ = 0;
    double rate_ = 1.0;
    bool paused_ = false;
};

}  // namespace kv20::session
