#include "core/hooks.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr std::uint8_t CONTRAST_MAX = 57;

void change_contrast(Instrument& in, Adjust adjust) {
    if (adjust == Adjust::None) return;
    std::uint8_t& contrast = in.settings.contrast;
    if (adjust == Adjust::Raise && contrast < CONTRAST_MAX) ++contrast;
    if (adjust == Adjust::Lower && contrast > 0) --contrast;
    // Sent at the limit too: the controller gets the value on every key.
    contrast_apply(in);
}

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

    // No rows: the keys change the contrast straight away, and a push goes back.
    if (in.pending_key == KEY_PUSH) {
        in.cursor = disp_setup_row(screen_contrast);
        in.current_screen = screen_disp_setup;
        settings_commit(in);
    } else {
        change_contrast(in, key_adjust(in.pending_key));
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
