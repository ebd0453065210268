/*
 * Shows the highest airspeed with its unit; KEY_F1 resets it and goes to screen_done with
 * screen_main as return_screen, while another key returns to screen_main directly.
 */
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "measure/airspeed.h"
#include "screens/decimal_text.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

void screen_max_airspeed(Instrument& in) {
    draw_title(in, " MAX AIRSPEED ");
    char text[32];
    const std::size_t n = decimal_text(text, sizeof text, in.max_airspeed);
    // The space replaces the terminator at n, so a new one is needed before the unit is appended.
    text[n] = ' ';
    text[n + 1] = '\0';
    append_unit_name(in, text, sizeof text);
    text_normal_centered(in.frame, 57, 25, text, TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    soft_key_label(in, " RESET ");
    if (in.pending_key == KEY_F1) {
        max_reset(in);
        in.current_screen = screen_done;
        in.return_screen = screen_main;
    } else if (is_key(in.pending_key)) {
        in.current_screen = screen_main;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
