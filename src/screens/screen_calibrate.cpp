#include <cstdio>

#include "core/hooks.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

constexpr std::uint8_t CAL_ROW = 1;
constexpr std::uint8_t CAL_MIN = 50;
constexpr std::uint8_t CAL_MAX = 150;
// The main menu item that opens this screen, selected again when the screen is left.
constexpr std::uint8_t MENU_ITEM = 5;

void push(Instrument& in) {
    if (in.cursor == 0) {
        in.cursor = MENU_ITEM;
        in.current_screen = screen_main_menu;
        settings_commit(in);
    } else if (in.cursor == CAL_ROW) {
        in.editing = in.editing == 1 ? 0 : 1;
    }
}

// The four turning and arrow keys: the row each selects, and which way it moves the factor being
// edited. F1 is the up key, so it selects the upper row but raises the factor.
struct Move {
    KeyEvent key;
    std::uint8_t row;
    bool raise;
};
constexpr Move moves[] = {
    {KEY_CW, CAL_ROW, true},
    {KEY_CCW, 0, false},
    {KEY_F1, 0, true},
    {KEY_F2, CAL_ROW, false},
};

// One percent per key whatever edit_step says: the factor is set finely, and it stops at its
// limits rather than wrapping from 150 to 50.
void apply_move(Instrument& in, const Move& m) {
    std::uint8_t& cal = in.settings.cal_percent;
    if (in.editing != 1) {
        in.cursor = m.row;
    } else if (m.raise) {
        if (cal < CAL_MAX) ++cal;
    } else {
        if (cal > CAL_MIN) --cal;
    }
}

}  // namespace

void screen_calibrate(Instrument& in) {
    draw_title(in, " CALIBRATE ");
    done_row(in, in.cursor == 0);
    char value[32];
    std::snprintf(value, sizeof value, "%+d%% %u", static_cast<int>(in.settings.cal_percent),
                  static_cast<unsigned>(in.airspeed));
    setting_row(in, CAL_ROW, "CAL: ", value);

    if (in.pending_key == KEY_PUSH) push(in);
    for (const Move& m : moves) {
        if (in.pending_key == m.key) apply_move(in, m);
    }
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
