#include "core/hooks.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "lcd/words.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr std::uint8_t CONTRAST_ROW = 1;
constexpr std::uint8_t BACKLIGHT_ROW = 2;
// The main menu item that opens this screen, selected again when the screen is left.
constexpr std::uint8_t MENU_ITEM = 2;

void push(Instrument& in) {
    switch (in.cursor) {
        case 0:
            in.cursor = MENU_ITEM;
            in.editing = 0;
            in.current_screen = screen_main_menu;
            break;
        case CONTRAST_ROW:
            // The contrast screen has no rows; it sets cursor again when it comes back.
            in.cursor = 0;
            in.current_screen = screen_contrast;
            break;
        case BACKLIGHT_ROW:
            in.editing = in.editing == 1 ? 0 : 1;
            break;
        default:
            break;
    }
}

// The backlight is the only value here; every turning or arrow key flips it.
void toggle_backlight(Instrument& in) {
    if (in.settings.backlight_on == 1) {
        in.settings.backlight_on = 0;
        hw_backlight_off(in);
    } else {
        in.settings.backlight_on = 1;
        hw_backlight_on(in);
    }
}

}  // namespace

void screen_disp_setup(Instrument& in) {
    draw_title(in, " DISP SETUP ");
    done_row(in, in.cursor == 0);
    text_normal(in.frame, 0, 16, "ADJ CONTRAST", TEXT_NORMAL_HEIGHT, PLOT_SET,
                in.cursor == CONTRAST_ROW);
    setting_row(in, BACKLIGHT_ROW, "BACKLIGHT: ", off_on_names[in.settings.backlight_on == 1]);

    switch (in.pending_key) {
        case KEY_PUSH:
            push(in);
            break;
        case KEY_CW:
        case KEY_F2:
        case KEY_CCW:
        case KEY_F1:
            // While editing, each of the four turning and arrow keys toggles the backlight.
            if (in.editing == 1) {
                toggle_backlight(in);
            } else {
                select_row(in, in.pending_key, BACKLIGHT_ROW);
            }
            break;
        default:
            break;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
