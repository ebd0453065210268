/*
 * Tests three confirmation screens and the DONE message, one key per pass. F1 carries out the
 * action, the other known keys cancel to the main screen, and an unknown code is consumed while
 * the screen stays. Resetting the distance or the maximum goes on to DONE, which leads to
 * return_screen; starting or stopping a flight goes straight to the main screen.
 */
#include <gtest/gtest.h>

#include "lcd/text.h"
#include "screens/screens.h"
#include "support/golden.h"
#include "support/screen_fixture.h"

namespace kv20 {
namespace {

using test::powered_instrument;
using test::screen_pass;

Instrument on_screen(ScreenFn screen) {
    Instrument in = powered_instrument();
    in.current_screen = screen;
    in.cursor = 4;  // confirmations leave it alone
    return in;
}

TEST(FlightToggle, StartsAndStopsByInFlight) {
    // The same F1 starts or stops depending on in_flight. The old time of 3:07 is there to show
    // that a start clears it.
    Instrument in = on_screen(screen_flight_toggle);
    in.flight_hour = 3;
    in.flight_min = 7;
    screen_pass(in, KEY_F1);
    EXPECT_EQ(in.in_flight, 1);
    EXPECT_EQ(in.current_screen, screen_main) << "no DONE message after a start";
    EXPECT_EQ(in.flight_hour, 0);
    EXPECT_EQ(in.flight_min, 0);
    EXPECT_EQ(in.flight_sec, 0);
    // The start went back to the main screen, so the confirmation has to be opened again for the
    // stop.
    in.current_screen = screen_flight_toggle;
    screen_pass(in, KEY_F1);
    EXPECT_EQ(in.in_flight, 0);
    EXPECT_EQ(in.current_screen, screen_main);
    EXPECT_EQ(in.cursor, 4);
}

TEST(Confirmations, OtherKeysCancel) {
    const ScreenFn screens[] = {screen_flight_toggle, screen_reset_distance, screen_max_airspeed};
    for (ScreenFn screen : screens) {
        for (KeyEvent key : {KEY_PUSH, KEY_CW, KEY_CCW, KEY_F2}) {
            Instrument in = on_screen(screen);
            // The values differ from what a reset would leave (0 and 20), and they are set for
            // each screen, so a reset by the wrong screen would show too.
            in.distance_acc = 7200;
            in.max_airspeed = 90;
            in.airspeed = 20;
            screen_pass(in, key);
            EXPECT_EQ(in.current_screen, screen_main);
            EXPECT_EQ(in.distance_acc, 7200u);
            EXPECT_EQ(in.max_airspeed, 90u);
            EXPECT_EQ(in.in_flight, 0);
        }
        Instrument stays = on_screen(screen);
        screen_pass(stays, 0x42);
        EXPECT_EQ(stays.current_screen, screen) << "an unknown code is consumed without effect";
        EXPECT_EQ(stays.pending_key, KEY_NONE);
    }
}

TEST(Confirmations, ResetDistanceAndMaximumReportDone) {
    Instrument dist = on_screen(screen_reset_distance);
    dist.distance_acc = 7200;
    screen_pass(dist, KEY_F1);
    EXPECT_EQ(dist.distance_acc, 0u);
    EXPECT_EQ(dist.current_screen, screen_done);
    EXPECT_EQ(dist.return_screen, screen_main);

    Instrument max = on_screen(screen_max_airspeed);
    max.max_airspeed = 90;
    // The maximum restarts from the current airspeed and not from zero, so 90 becomes 20.
    max.airspeed = 20;
    screen_pass(max, KEY_F1);
    EXPECT_EQ(max.max_airspeed, 20u);
    EXPECT_EQ(max.current_screen, screen_done);
    EXPECT_EQ(max.return_screen, screen_main);
}

TEST(Confirmations, MaxAirspeedTextInKnots) {
    Instrument in = on_screen(screen_max_airspeed);
    in.settings.asi_unit = UNIT_KNOTS;
    in.max_airspeed = 87;
    const LcdFrame& f = screen_pass(in);
    LcdFrame expected{};
    text_normal_centered(expected, 57, 25, "87 knots", 1, 1, 0);
    EXPECT_TRUE(test::same_region(f, expected, 0, 25, 113, 40));
}

TEST(Done, ReturnsOnAnyKey) {
    for (KeyEvent key : {KEY_PUSH, KEY_CW, KEY_CCW, KEY_F1, KEY_F2}) {
        Instrument in = on_screen(screen_done);
        // A return screen other than the main one shows that DONE follows return_screen and has no
        // fixed target.
        in.return_screen = screen_asi_setup;
        screen_pass(in, key);
        EXPECT_EQ(in.current_screen, screen_asi_setup);
        EXPECT_EQ(in.cursor, 4);
    }
    Instrument idle = on_screen(screen_done);
    idle.return_screen = screen_main;
    screen_pass(idle);
    EXPECT_EQ(idle.current_screen, screen_done);
}

TEST(Confirmations, Golden) {
    Instrument done = on_screen(screen_done);
    EXPECT_GOLDEN(screen_pass(done), "done");
    Instrument start = on_screen(screen_flight_toggle);
    EXPECT_GOLDEN(screen_pass(start), "flight_start");
    Instrument stop = on_screen(screen_flight_toggle);
    // in_flight selects between the two frames of this one screen.
    stop.in_flight = 1;
    EXPECT_GOLDEN(screen_pass(stop), "flight_stop");
    Instrument dist = on_screen(screen_reset_distance);
    EXPECT_GOLDEN(screen_pass(dist), "reset_distance");
    Instrument max = on_screen(screen_max_airspeed);
    max.max_airspeed = 142;
    EXPECT_GOLDEN(screen_pass(max), "max_airspeed");
}

}  // namespace
}  // namespace kv20
