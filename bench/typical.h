// A typical moment on each screen, shared by the timed passes and the counted ones: in flight at
// cruise speed, a maximum held, a distance flown, ASI SETUP scrolled to its middle.
#pragma once

#include "core/instrument.h"
#include "screens/screens.h"
#include "support/screen_fixture.h"

namespace kv20::bench {

inline Instrument typical(ScreenFn screen) {
    Instrument in = test::powered_instrument();
    in.airspeed = in.airspeed_native = 72;
    in.max_airspeed = 96;
    in.distance_acc = 1234 * 720;
    in.in_flight = 1;
    in.flight_hour = 1;
    in.flight_min = 23;
    in.adc_raw = 1234;
    in.factory_mode = 1;
    in.return_screen = screen_main;
    in.current_screen = screen;
    in.cursor = screen == screen_asi_setup ? 9 : 1;
    return in;
}

}  // namespace kv20::bench
