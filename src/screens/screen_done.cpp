#include "lcd/icons.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

void screen_done(Instrument& in) {
    draw_title(in, " MESSAGE ");
    lcd_icon(in, ICON_NOTICE);
    text_normal_centered(in.frame, 78, 26, "DONE", TEXT_DOUBLE_HEIGHT, PLOT_SET, TEXT_PLAIN);
    // A message returns where it was opened from; without a place to return to, it stays.
    if (is_key(in.pending_key) && in.return_screen != nullptr) {
        in.current_screen = in.return_screen;
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
