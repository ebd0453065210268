/*
 * Drives the flight timer one simulated second at a time and checks automatic starts, the run-down
 * that ends a flight, the minute and hour carries, and distance zeroing. Each test sets the
 * airspeed or flight fields directly on an instrument from fresh(), steps it with flight_second,
 * and reads the result from the same struct. Log writes are observed only through the hook
 * counters.
 */
#include "measure/flight.h"

#include <gtest/gtest.h>

#include "core/hooks.h"
#include "core/settings.h"

namespace kv20 {
namespace {

// The counters are cleared last because loading defaults calls hooks itself; a test then sees only
// the calls its own steps cause.
Instrument fresh(std::uint8_t detect) {
    Instrument in{};
    load_defaults(in);
    load_cal_defaults(in);
    in.settings.flight_detect_auto = detect;
    in.hook_counts = {};
    return in;
}

void seconds(Instrument& in, int n) {
    for (int i = 0; i < n; ++i) flight_second(in);
}

TEST(Flight, DetectStartsAtTheTakeOffSpeedNotBelow) {
    for (auto [speed, starts] : {std::pair{29u, false}, {30u, true}, {31u, true}}) {
        Instrument in = fresh(1);
        in.airspeed = speed;
        flight_second(in);
        EXPECT_EQ(in.in_flight, starts ? 1 : 0) << speed;
        // An automatic start counts its first second in the starting call.
        EXPECT_EQ(in.flight_sec, starts ? 1 : 0) << speed;
    }
    Instrument manual = fresh(0);
    manual.airspeed = 100;
    flight_second(manual);
    EXPECT_EQ(manual.in_flight, 0);
}

TEST(Flight, FirstFullMinuteCountsTheFlight) {
    Instrument in = fresh(1);
    in.airspeed = 50;
    // The starting call already counted one, so 59 calls leave flight_sec at 59 and the next one
    // carries into the minute.
    seconds(in, 59);
    EXPECT_EQ(in.flight_counted, 0);
    EXPECT_EQ(in.hook_counts.log_commit, 0u);
    flight_second(in);  // the 60th call counting the starting one
    EXPECT_EQ(in.flight_counted, 1);
    EXPECT_EQ(in.flight_min, 1);
    EXPECT_EQ(in.flight_sec, 0);
    EXPECT_EQ(in.hook_counts.log_commit, 1u);

    // flight_start counts no second itself, so a hand start needs 60 further calls.
    Instrument hand = fresh(0);
    flight_start(hand);
    EXPECT_EQ(hand.flight_sec, 0);
    seconds(hand, 59);
    EXPECT_EQ(hand.flight_min, 0);
    flight_second(hand);
    EXPECT_EQ(hand.flight_min, 1);
}

TEST(Flight, RunDownEndsInTheThirtiethSecondAndRestarts) {
    Instrument in = fresh(1);
    in.airspeed = 50;
    flight_second(in);
    in.airspeed = 10;
    // The run-down begins at 30, so 29 slow seconds leave 1. The 30th ends the flight without
    // adding a second: 1 from the start plus 29 gives the 30 expected below.
    seconds(in, 29);
    EXPECT_EQ(in.in_flight, 1);
    EXPECT_EQ(in.flight_timeout, 1);
    flight_second(in);
    EXPECT_EQ(in.in_flight, 0);
    EXPECT_EQ(in.flight_sec, 30) << "the run-down seconds are flight time";
    EXPECT_EQ(in.hook_counts.log_commit, 0u) << "a flight under a minute is not logged";

    Instrument again = fresh(1);
    again.airspeed = 50;
    flight_second(again);
    again.airspeed = 10;
    seconds(again, 19);
    again.airspeed = 30;  // back at take-off speed in the 20th second
    flight_second(again);
    EXPECT_EQ(again.flight_timeout, 30);
    again.airspeed = 10;
    // The single second at 30 reloaded the full run-down, so the earlier 19 slow seconds no longer
    // count.
    seconds(again, 29);
    EXPECT_EQ(again.in_flight, 1);
    flight_second(again);
    EXPECT_EQ(again.in_flight, 0);
}

TEST(Flight, CountedFlightCommitsWhenItEnds) {
    Instrument in = fresh(0);
    flight_start(in);
    seconds(in, 60);
    EXPECT_EQ(in.hook_counts.log_commit, 1u);
    // The first commit came with the first full minute; stopping a counted flight commits once
    // more.
    flight_stop(in);
    EXPECT_EQ(in.in_flight, 0);
    EXPECT_EQ(in.hook_counts.log_commit, 2u);
}

TEST(Flight, HoursWrapAfterNinetyNine) {
    Instrument in = fresh(0);
    flight_start(in);
    in.flight_hour = 99;
    in.flight_min = 59;
    in.flight_sec = 59;
    flight_second(in);
    EXPECT_EQ(in.flight_hour, 0);
    EXPECT_EQ(in.flight_min, 0);
    EXPECT_EQ(in.in_flight, 1);
}

TEST(Flight, DistanceZeroing) {
    // MANUAL with AUTO zeroing: held at zero on the ground at flying speed, counts after a start.
    Instrument in = fresh(0);
    in.settings.dist_zero_auto = 1;
    in.airspeed = 40;
    in.distance_acc = 500;
    flight_second(in);
    EXPECT_EQ(in.distance_acc, 0u);
    flight_start(in);
    in.distance_acc = 70;
    flight_second(in);
    EXPECT_EQ(in.distance_acc, 70u);

    Instrument man = fresh(1);
    man.airspeed = 40;
    man.distance_acc = 500;
    flight_second(man);
    EXPECT_EQ(man.distance_acc, 500u);
}

TEST(Flight, HandStartedFlightEndsByItselfFromAnOldRunDown) {
    // The airspeed touched the take-off speed on the ground and fell back: a flight started by
    // hand then ends 30 seconds after that moment, before its first minute.
    Instrument in = fresh(0);
    in.airspeed = 30;
    // Detection is off, so no flight starts, yet this second still loads the run-down.
    flight_second(in);
    in.airspeed = 0;
    flight_start(in);
    seconds(in, 29);
    EXPECT_EQ(in.in_flight, 1);
    flight_second(in);
    EXPECT_EQ(in.in_flight, 0);
    EXPECT_EQ(in.hook_counts.log_commit, 0u);
}

TEST(Flight, LogEraseKeepsTheLog) {
    Instrument in = fresh(0);
    // Erasing goes through the hook alone; the log held in the instrument stays as it was.
    in.flight_log.hours[3] = 7;
    log_erase(in);
    EXPECT_EQ(in.flight_log.hours[3], 7);
    EXPECT_EQ(in.hook_counts.log_erase, 1u);
}

}  // namespace
}  // namespace kv20
