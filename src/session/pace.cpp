/*
 * Simulated time runs in a straight line from a base pair of real and simulated times; a rate
 * change, pause or resume moves the base.
 */
#include "session/pace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv20::session {

void Pace::start(std::uint64_t real_ms, SimTime sim) {
    base_real_ = real_ms;
    base_sim_ = sim;
}

void Pace::rebase(std::uint64_t real_ms) {
    // Taken before base_real_ moves, since reached() measures from it.
    base_sim_ = reached(real_ms);
    base_real_ = std::max(base_real_, real_ms);
}

void Pace::set_rate(double rate, std::uint64_t real_ms) {
    rebase(real_ms);
    rate_ = rate > 0 ? rate : 1.0;
}

void Pace::pause(std::uint64_t real_ms) {
    if (paused_) return;
    // Must come before paused_ is set: reached() then returns base_sim_, and the time run since
    // the old base would be lost.
    rebase(real_ms);
    paused_ = true;
}

void Pace::resume(std::uint64_t real_ms) {
    if (!paused_) return;
    base_real_ = std::max(base_real_, real_ms);
    paused_ = false;
}

SimTime Pace::reached(std::uint64_t real_ms) const {
    if (paused_ || real_ms <= base_real_) return base_sim_;
    return base_sim_ + static_cast<SimTime>(static_cast<double>(real_ms - base_real_) * rate_);
}

std::uint64_t Pace::real_time_of(SimTime sim, std::uint64_t real_ms) const {
    if (paused_) return std::numeric_limits<std::uint64_t>::max();
    if (sim <= base_sim_) return real_ms;
    // Rounded up so a timer does not fire early: 25 ms at rate 10 takes 3 real ms, not 2.
    const auto after =
        static_cast<std::uint64_t>(std::ceil(static_cast<double>(sim - base_sim_) / rate_));
    return std::max(real_ms, base_real_ + after);
}

}  // namespace kv20::session
