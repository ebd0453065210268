// Real time to simulated time for the window: rates, pause and resume.
#include "session/pace.h"

#include <gtest/gtest.h>

#include <limits>

namespace kv20::session {
namespace {

TEST(Pace, FollowsTheRealClockAtItsRate) {
    Pace p;
    p.start(1000);
    EXPECT_EQ(p.reached(1000), 0u);
    EXPECT_EQ(p.reached(1250), 250u);
    p.set_rate(10, 1300);  // 300 ms reached at x1, then ten times faster
    EXPECT_EQ(p.reached(1300), 300u);
    EXPECT_EQ(p.reached(1310), 400u);
    EXPECT_EQ(p.real_time_of(1300, 1310), 1400u);
    p.set_rate(60, 1400);
    EXPECT_EQ(p.reached(1401), 1360u);
    // A time already reached needs no waiting.
    EXPECT_EQ(p.real_time_of(200, 1500), 1500u);
}

TEST(Pace, StandsStillWhilePaused) {
    Pace p;
    p.start(0);
    p.pause(500);
    EXPECT_TRUE(p.paused());
    EXPECT_EQ(p.reached(500), 500u);
    EXPECT_EQ(p.reached(90000), 500u);
    EXPECT_EQ(p.real_time_of(600, 90000), std::numeric_limits<std::uint64_t>::max());
    p.resume(90000);
    EXPECT_EQ(p.reached(90100), 600u);
    EXPECT_EQ(p.real_time_of(700, 90100), 90200u);
}

}  // namespace
}  // namespace kv20::session
