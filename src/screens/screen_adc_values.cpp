/*
 * Shows adc_raw live under a DONE row, the sole row here, so a push leads back to the main menu
 * only while cursor is 0.
 */
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/decimal_text.h"
#include "screens/screens.h"

namespace kv20 {

void screen_adc_values(Instrument& in) {
    draw_title(in, " ADC VALUES ");
    done_row(in, in.cursor == 0);
    char text[32] = "ASI: ";
    decimal_text(text + 5, sizeof text - 5, in.adc_raw);
    draw_row(in, 0, 16, text, TEXT_PLAIN);

    if (in.pending_key == KEY_PUSH && in.cursor == 0) {
        in.cursor = main_menu_item(screen_adc_values);
        in.current_screen = screen_main_menu;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
