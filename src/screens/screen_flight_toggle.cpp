/*
 * Asks whether to start or stop a flight, depending on in_flight; F1 does it, and either way the
 * main screen follows.
 */
#include "lcd/icons.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "measure/flight.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

void screen_flight_toggle(Instrument& in) {
    const bool flying = in.in_flight == 1;
    lcd_icon(in, ICON_QUERY);
    text_normal_centered(in.frame, 82, 10, flying ? "STOP" : "START", TEXT_DOUBLE_HEIGHT, PLOT_SET,
                         TEXT_PLAIN);
    text_normal_centered(in.frame, 82, 30, "FLIGHT", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    soft_key_label(in, flying ? " STOP " : " START ");
    if (in.pending_key == KEY_F1) {
        // Decided from the same in_flight the screen was drawn from in this pass.
        if (flying) {
            flight_stop(in);
        } else {
            flight_start(in);
        }
        in.current_screen = screen_main;
    } else if (is_key(in.pending_key)) {
        // A push, F2 or a turn of the knob leaves the flight as it is; no key or an unknown code
        // keeps the question up.
        in.current_screen = screen_main;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
