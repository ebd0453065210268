#include "core/hooks.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr std::uint8_t CONTRAST_MAX = 57;
// ADJ CONTRAST in the display setup.
constexpr std::uint8_t SETUP_ROW = 1;

}  // namespace

void screen_contrast(Instrument& in) {
    draw_title(in, " CONTRAST ");
    // Two columns per step: 57 reaches column 114, one past the edge, so the bar fills the box.
    lcd_fill(in.frame, 0, 15, static_cast<std::uint8_t>(2 * in.settings.contrast), 25, PLOT_SET);
    lcd_rect(in.frame, 0, 15, 113, 25, PLOT_SET);
    text_normal_centered(in.frame, 57, 40, "USE { } OR ~", TEXT_NORMAL_HEIGHT, PLOT_SET,
                         TEXT_PLAIN);
    text_normal_centered(in.frame, 57, 48, "TO ADJUST THE", TEXT_NORMAL_HEIGHT, PLOT_SET,
                         TEXT_PLAIN);
    text_normal_centered(in.frame, 57, 56, "CONTRAST", TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);

    std::uint8_t& contrast = in.settings.contrast;
    switch (in.pending_key) {
        case KEY_CW:
        case KEY_F1:
            if (contrast < CONTRAST_MAX) ++contrast;
            // Sent at the limit too: the controller gets the value on every key.
            contrast_apply(in);
            break;
        case KEY_CCW:
        case KEY_F2:
            if (contrast > 0) --contrast;
            contrast_apply(in);
            break;
        case KEY_PUSH:
            in.cursor = SETUP_ROW;
            in.current_screen = screen_disp_setup;
            settings_commit(in);
            break;
        default:
            break;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
