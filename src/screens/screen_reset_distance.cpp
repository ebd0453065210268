/*
 * Asks for confirmation before the air distance is cleared: KEY_F1 calls distance_reset and goes
 * to screen_done with screen_main as return_screen, while another key leaves the distance alone
 * and returns to screen_main.
 */
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "measure/flight.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

void screen_reset_distance(Instrument& in) {
    text_normal_centered(in.frame, 57, 3, "RESET AIR", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    text_normal_centered(in.frame, 57, 19, "DISTANCE", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    text_normal_centered(in.frame, 57, 35, "COUNTER?", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    soft_key_label(in, " RESET ");
    // KEY_F1 also passes is_key, so it must be tested first.
    if (in.pending_key == KEY_F1) {
        in.return_screen = screen_main;
        in.current_screen = screen_done;
        distance_reset(in);
    } else if (is_key(in.pending_key)) {
        in.current_screen = screen_main;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
