#include "core/hooks.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

void screen_zero_asi(Instrument& in) {
    text_normal_centered(in.frame, 57, 5, "ARE YOU SURE", TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
    text_normal_centered(in.frame, 57, 15, "YOU WANT TO", TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
    text_normal_centered(in.frame, 57, 25, "ZERO THE AIR", TEXT_NORMAL_HEIGHT, PLOT_SET,
                         TEXT_PLAIN);
    text_normal_centered(in.frame, 57, 35, "SPEED SENSOR?", TEXT_NORMAL_HEIGHT, PLOT_SET,
                         TEXT_PLAIN);
    soft_key_label(in, " ZERO ");
    // cursor stays on ZERO ASI, so the list shows that row again when it comes back.
    if (in.pending_key == KEY_F1) {
        // The last sampled reading, not the slider: the zero is what the instrument last measured.
        in.settings.zero_offset = in.adc_raw;
        settings_commit(in);
        in.return_screen = screen_asi_setup;
        in.current_screen = screen_done;
    } else if (is_key(in.pending_key)) {
        in.current_screen = screen_asi_setup;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
