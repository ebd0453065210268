/*
 * Asks before the flight log is erased: F1 erases it and shows DONE, while a push or F2 goes back
 * to the log menu with nothing erased.
 */
#include "core/hooks.h"
#include "lcd/icons.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/screens.h"

namespace kv20 {

void screen_log_erase(Instrument& in) {
    lcd_icon(in, ICON_QUERY);
    text_normal_centered(in.frame, 80, 3, "ERASE", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    text_normal_centered(in.frame, 80, 20, "FLIGHT", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    text_normal_centered(in.frame, 80, 37, "LOG", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    soft_key_label(in, " ERASE ");

    switch (in.pending_key) {
        case KEY_F1:
            log_erase(in);
            // Prepared for the menu that follows the message: screen_done leaves cursor alone and
            // goes to return_screen, so ERASE LOG is selected there again.
            in.cursor = log_menu_row(screen_log_erase);
            in.return_screen = screen_log_menu;
            in.current_screen = screen_done;
            break;
        case KEY_PUSH:
        case KEY_F2:
            in.current_screen = screen_log_menu;
            break;
        default:
            // A knob turned by accident must not cancel the question.
            break;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
