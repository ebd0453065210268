/*
 * Shows and edits the airspeed settings as a scrolling list: DONE, ZERO ASI, then the rows
 * described by setting_rows. Each pass clamps the speeds, draws the list and only then handles the
 * one pending key, so a change shows on the next pass. While editing is 0, turning and arrow keys
 * move cursor; a push on a setting sets editing to 1, and the same keys then change that row's
 * value until the next push. Changes go straight into in.settings, so there is no way to cancel an
 * edit.
 */
#include "core/settings.h"
#include "lcd/text.h"
#include "lcd/widgets.h"
#include "lcd/words.h"
#include "measure/airspeed.h"
#include "screens/decimal_text.h"
#include "screens/keys.h"
#include "screens/screens.h"

namespace kv20 {

namespace {

enum class RowKind : std::uint8_t { Speed, OnOff, Unit, Filter, DistZero };

// Ties a row to its field in Settings through a pointer to member. Just one of speed and choice is
// set, and kind says which, so a row whose kind and pointer disagree would use a null member
// pointer.
struct SettingRow {
    const char* label;
    RowKind kind;
    std::uint32_t Settings::*speed;  // Speed rows
    std::uint8_t Settings::*choice;  // every other kind
};

// Rows 2 to 13; rows 0 (DONE) and 1 (ZERO ASI) are not settings.
constexpr SettingRow setting_rows[] = {
    {"ASI SPAN: ", RowKind::Speed, &Settings::asi_span, nullptr},
    {"LOW ALARM: ", RowKind::OnOff, nullptr, &Settings::low_alarm_on},
    {"LOW ALARM: ", RowKind::Speed, &Settings::low_alarm_speed, nullptr},
    {"HIGH ALARM:", RowKind::OnOff, nullptr, &Settings::high_alarm_on},
    {"HIGH ALARM:", RowKind::Speed, &Settings::high_alarm_speed, nullptr},
    {"ASI UNIT:", RowKind::Unit, nullptr, &Settings::asi_unit},
    {"ASI FILT: ", RowKind::Filter, nullptr, &Settings::asi_filter},
    // The label loses its blank with AUTO so that both values end in the same column.
    {nullptr, RowKind::DistZero, nullptr, &Settings::dist_zero_auto},
    {"VS SPEED: ", RowKind::Speed, &Settings::vs_speed, nullptr},
    {"VF SPEED: ", RowKind::Speed, &Settings::vf_speed, nullptr},
    {"VNO SPEED: ", RowKind::Speed, &Settings::vno_speed, nullptr},
    {"VNE SPEED: ", RowKind::Speed, &Settings::vne_speed, nullptr},
};
constexpr std::uint8_t FIRST_SETTING_ROW = 2;
// Follows the table: 2 + 12 - 1 = 13. Drawing, selection and editing all take their bound from
// here.
constexpr std::uint8_t LAST_ROW =
    FIRST_SETTING_ROW + sizeof setting_rows / sizeof setting_rows[0] - 1;
constexpr std::uint8_t ZERO_ASI_ROW = 1;

// The filter only ever holds 0..2; anything else shows no word rather than reading past the
// table.
const char* filter_name(std::uint8_t filter) {
    return filter < 3 ? filter_names[filter] : "";
}

void draw_setting(Instrument& in, std::uint8_t screen_row, const SettingRow& row) {
    const Settings& s = in.settings;
    char number[12];
    const char* label = row.label;
    // Only a Speed row fills number; every other kind must point value elsewhere, or uninitialised
    // text would be drawn.
    const char* value = number;
    switch (row.kind) {
        case RowKind::Speed:
            decimal_text(number, sizeof number, s.*row.speed);
            break;
        case RowKind::OnOff:
            // Any value but 1 counts as off, which also keeps the index inside the table.
            value = off_on_names[s.*row.choice == 1 ? 1 : 0];
            break;
        case RowKind::Unit:
            value = unit_name(s.*row.choice);
            break;
        case RowKind::Filter:
            value = filter_name(s.*row.choice);
            break;
        case RowKind::DistZero: {
            const bool on = s.*row.choice == 1;
            label = on ? "DIST ZERO:" : "DIST ZERO: ";
            value = on ? "AUTO" : "MAN";
            break;
        }
    }
    setting_row(in, screen_row, label, value);
}

void draw_rows(Instrument& in, std::uint8_t top) {
    if (top == 0) done_row(in, in.cursor == 0);
    // Rows above the window get a top y of 0 or 248 and less; draw_row and clipping hide them.
    const auto y = static_cast<std::uint8_t>(8 * (ZERO_ASI_ROW - top) + 8);
    draw_row(in, 0, y, "ZERO ASI", in.cursor == ZERO_ASI_ROW);
    for (std::uint8_t r = FIRST_SETTING_ROW; r <= LAST_ROW; ++r) {
        // The screen row counts from the window's top: with top 3, row 4 becomes 1, while row 2
        // wraps to 255 and is out of view.
        draw_setting(in, static_cast<std::uint8_t>(r - top), setting_rows[r - FIRST_SETTING_ROW]);
    }
}

// Cycles through 0, 1 and 2. A stray value comes back into range too: 7 becomes 0 going up and 2
// going down.
void step_choice(std::uint8_t& value, bool up) {
    if (up) {
        value = value >= 2 ? 0 : value + 1;
    } else {
        value = value == 0 || value > 2 ? 2 : value - 1;
    }
}

void change_value(Instrument& in, SpeedRange range, Adjust adjust) {
    if (adjust == Adjust::None) return;
    // DONE and ZERO ASI have no table entry; without this test their index would fall before the
    // table.
    if (in.cursor < FIRST_SETTING_ROW || in.cursor > LAST_ROW) return;
    const SettingRow& row = setting_rows[in.cursor - FIRST_SETTING_ROW];
    const bool up = adjust == Adjust::Raise;
    Settings& s = in.settings;
    switch (row.kind) {
        case RowKind::Speed:
            if (up) {
                step_up_wrap(in, s.*row.speed, range.min, range.max);
            } else {
                step_down_wrap(in, s.*row.speed, range.min, range.max);
            }
            break;
        case RowKind::OnOff:
        case RowKind::DistZero:
            // With two states both directions do the same, and any value but 1 turns into 1.
            s.*row.choice = s.*row.choice == 1 ? 0 : 1;
            break;
        case RowKind::Unit:
            // The speeds keep their numbers here; the next pass takes the new unit's range and
            // clamps them to it.
            step_choice(s.*row.choice, up);
            // A maximum held in the old unit would be read in the new one.
            max_reset(in);
            break;
        case RowKind::Filter:
            step_choice(s.*row.choice, up);
            break;
    }
}

void push(Instrument& in) {
    // Tested before the rows, so a push during an edit only ends it and never opens a screen.
    if (in.editing == 1) {
        in.editing = 0;
    } else if (in.cursor == 0) {
        in.cursor = main_menu_item(screen_asi_setup);
        in.editing = 0;
        in.current_screen = screen_main_menu;
    } else if (in.cursor == ZERO_ASI_ROW) {
        in.current_screen = screen_zero_asi;
    } else if (in.cursor <= LAST_ROW) {
        in.editing = 1;
    }
}

}  // namespace

void screen_asi_setup(Instrument& in) {
    const std::uint8_t top = scroll_top(in);
    draw_title(in, " ASI SETUP ");
    // Taken before the key is handled, so it belongs to the unit that was drawn; only Speed rows
    // use it.
    const SpeedRange range = speed_range(in.settings.asi_unit);
    // Every pass, so that speeds left over from another unit come into range before they show.
    clamp_speeds(in);
    draw_rows(in, top);

    if (in.pending_key == KEY_PUSH) {
        push(in);
    } else if (in.editing == 1) {
        change_value(in, range, key_adjust(in.pending_key));
    } else {
        select_row(in, in.pending_key, LAST_ROW);
    }
    // Cleared even if the key had no effect, since post_key drops new keys while one is held.
    in.pending_key = KEY_NONE;
}

}  // namespace kv20
