#include "lcd/text.h"
#include "lcd/widgets.h"
#include "measure/flight.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

void screen_reset_distance(Instrument& in) {
    text_normal_centered(in.frame, 57, 3, "RESET AIR", 1, 1, 0);
    text_normal_centered(in.frame, 57, 19, "DISTANCE", 1, 1, 0);
    text_normal_centered(in.frame, 57, 35, "COUNTER?", 1, 1, 0);
    soft_key_label(in, " RESET ");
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
