#include "screens/screens.h"

namespace kv20 {

void draw_main_screen(Instrument&) {}

void screen_main(Instrument& in) {
    draw_main_screen(in);
    const KeyEvent key = in.pending_key;
    if (key == KEY_NONE) return;
    // While the alarm sounds, the first key only acknowledges it.
    if (in.alarm_active != 0 && in.alarm_ack == 0) {
        in.alarm_ack = 1;
    } else if (key == KEY_PUSH) {
        in.cursor = 0;
        in.editing = 0;
        in.current_screen = screen_main_menu;
    } else if (key == KEY_CW || key == KEY_CCW) {
        in.current_screen = screen_max_airspeed;
    } else if (key == KEY_F1) {
        if (in.settings.flight_detect_auto == 0) in.current_screen = screen_flight_toggle;
    } else if (key == KEY_F2) {
        in.current_screen = screen_reset_distance;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
