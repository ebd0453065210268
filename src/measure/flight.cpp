/*
 * Tracks a flight and its timer, with flight_second as the one-second step. Flying speed can start
 * a flight and refills a rundown that slower seconds use up; the flight ends when it reaches zero.
 * Starting and stopping by hand work on the same state.
 */
#include "measure/flight.h"

#include "core/hooks.h"

namespace kv20 {

namespace {

void timer_zero(Instrument& in) {
    in.flight_sec = 0;
    in.flight_min = 0;
    in.flight_hour = 0;
}

void flight_end(Instrument& in) {
    if (in.flight_counted != 0) log_commit(in);
    in.in_flight = 0;
}

void minute_step(Instrument& in) {
    in.flight_sec = 0;
    // Set once a full minute has passed; flight_end commits the log only then, so a shorter flight
    // ends without a commit.
    if (in.flight_counted == 0) in.flight_counted = 1;
    ++in.flight_min;
    log_commit(in);
    if (in.flight_min >= 60) {
        in.flight_min = 0;
        ++in.flight_hour;
        if (in.flight_hour > 99) in.flight_hour = 0;
    }
}

}  // namespace

void distance_reset(Instrument& in) {
    in.distance_acc = 0;
}

void flight_start(Instrument& in) {
    in.flight_counted = 0;
    in.in_flight = 1;
    timer_zero(in);
    if (in.settings.dist_zero_auto == 1) distance_reset(in);
}

void flight_stop(Instrument& in) {
    flight_end(in);
}

void flight_second(Instrument& in) {
    const Settings& s = in.settings;
    if (in.airspeed >= s.flight_to_speed) {
        if (in.in_flight == 0) {
            if (s.flight_detect_auto == 1) {
                in.flight_counted = 0;
                in.in_flight = 1;
                timer_zero(in);
            }
            // Zeroed in either mode while on the ground at flying speed.
            if (s.dist_zero_auto == 1) distance_reset(in);
        }
        in.flight_timeout = FLIGHT_RUNDOWN_SECONDS;
    } else if (in.in_flight == 1 && in.flight_timeout > 0) {
        // Of 30 slow seconds the timer still counts 29, since the last one ends the flight before
        // the step below.
        --in.flight_timeout;
        if (in.flight_timeout == 0) flight_end(in);
    }
    if (in.in_flight == 1) {
        ++in.flight_sec;
        if (in.flight_sec >= 60) minute_step(in);
    }
}

}  // namespace kv20
