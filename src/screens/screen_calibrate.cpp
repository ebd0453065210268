#include "core/hooks.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/decimal_text.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr std::uint8_t CAL_ROW = 1;
constexpr std::uint8_t CAL_MIN = 50;
constexpr std::uint8_t CAL_MAX = 150;

void push(Instrument& in) {
    if (in.editing == 1) {
        in.editing = 0;
    } else if (in.cursor == 0) {
        in.cursor = main_menu_item(screen_calibrate);
        in.current_screen = screen_main_menu;
        settings_commit(in);
    } else if (in.cursor == CAL_ROW) {
        in.editing = 1;
    }
}

// One percent per key whatever edit_step says: the factor is set finely, and it stops at its
// limits rather than wrapping from 150 to 50.
void change_factor(Instrument& in, Adjust adjust) {
    std::uint8_t& cal = in.settings.cal_percent;
    if (adjust == Adjust::Raise && cal < CAL_MAX) ++cal;
    if (adjust == Adjust::Lower && cal > CAL_MIN) --cal;
}

}  // namespace

void screen_calibrate(Instrument& in) {
    draw_title(in, " CALIBRATE ");
    done_row(in, in.cursor == 0);
    // "%+d%% %u" of the factor, which is never negative, and the airspeed.
    char value[32] = "+";
    std::size_t n = 1 + decimal_text(value + 1, sizeof value - 1, in.settings.cal_percent);
    value[n++] = '%';
    value[n++] = ' ';
    decimal_text(value + n, sizeof value - n, in.airspeed);
    setting_row(in, CAL_ROW, "CAL: ", value);

    if (in.pending_key == KEY_PUSH) {
        push(in);
    } else if (in.editing == 1) {
        change_factor(in, key_adjust(in.pending_key));
    } else {
        select_row(in, in.pending_key, CAL_ROW);
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
