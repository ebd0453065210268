/*
 * Menu for the display: DONE, a row that opens the contrast screen, and the backlight, which is
 * switched in place. A push on the backlight row sets editing to 1, and turning or arrow keys then
 * flip the light instead of moving the selection until the next push.
 */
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

void push(Instrument& in) {
    if (in.editing == 1) {
        in.editing = 0;
        return;
    }
    switch (in.cursor) {
        case 0:
            in.cursor = main_menu_item(screen_disp_setup);
            in.editing = 0;
            in.current_screen = screen_main_menu;
            break;
        case CONTRAST_ROW:
            // The contrast screen has no rows; it sets cursor again when it comes back.
            in.cursor = 0;
            in.current_screen = screen_contrast;
            break;
        case BACKLIGHT_ROW:
            in.editing = 1;
            break;
        default:
            break;
    }
}

// The backlight is the only value here; every turning or arrow key flips it, either way.
void toggle_backlight(Instrument& in, Adjust adjust) {
    if (adjust == Adjust::None) return;
    // The setting and the hardware change together, so the row drawn from backlight_on matches the
    // light. Any value but 1 counts as off and is switched on.
    if (in.settings.backlight_on == 1) {
        in.settings.backlight_on = 0;
        hw_backlight_off(in);
    } else {
        in.settings.backlight_on = 1;
        hw_backlight_on(in);
    }
}

}  // namespace

// screen_contrast calls this as it closes, to select the row it was opened from; any other screen
// gets row 0, DONE.
std::uint8_t disp_setup_row(ScreenFn screen) {
    if (screen == screen_contrast) return CONTRAST_ROW;
    return 0;
}

void screen_disp_setup(Instrument& in) {
    draw_title(in, " DISP SETUP ");
    done_row(in, in.cursor == 0);
    text_normal(in.frame, 0, 16, "ADJ CONTRAST", TEXT_NORMAL_HEIGHT, PLOT_SET,
                in.cursor == CONTRAST_ROW);
    setting_row(in, BACKLIGHT_ROW, "BACKLIGHT: ", off_on_names[in.settings.backlight_on == 1]);

    if (in.pending_key == KEY_PUSH) {
        push(in);
    } else if (in.editing == 1) {
        toggle_backlight(in, key_adjust(in.pending_key));
    } else {
        select_row(in, in.pending_key, BACKLIGHT_ROW);
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
