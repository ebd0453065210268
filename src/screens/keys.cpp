/*
 * Turns key codes into moves of a selection or steps of a value. The shown screens clear
 * pending_key at the end of each pass, which frees the slot post_key fills.
 */
#include "screens/keys.h"

namespace kv20 {

void post_key(Instrument& in, KeyEvent key) {
    if (in.pending_key == KEY_NONE) in.pending_key = key;
}

Adjust key_adjust(KeyEvent key) {
    switch (key) {
        case KEY_CW:
        case KEY_F1:
            return Adjust::Raise;
        case KEY_CCW:
        case KEY_F2:
            return Adjust::Lower;
        default:
            return Adjust::None;
    }
}

void select_row(Instrument& in, KeyEvent key, std::uint8_t last_row) {
    if (key == KEY_CW || key == KEY_F2) {
        if (in.cursor < last_row) ++in.cursor;
    } else if (key == KEY_CCW || key == KEY_F1) {
        if (in.cursor > 0) --in.cursor;
    }
}

void step_up_wrap(Instrument& in, std::uint32_t& value, std::uint32_t min, std::uint32_t max) {
    // The excess is dropped: with a step of 5 and a maximum of 100, 98 gives 103 and lands on min.
    const std::uint32_t sum = value + in.edit_step;
    value = sum > max ? min : sum;
}

void step_down_wrap(Instrument& in, std::uint32_t& value, std::uint32_t min, std::uint32_t max) {
    // For example 3 less 5 gives 4294967294, which is above 3, so value becomes max.
    const std::uint32_t difference = value - in.edit_step;
    // Unsigned: a step below zero wraps to a huge value, which the maximum test must also catch.
    value = (difference < min || difference > value) ? max : difference;
}

}  // namespace kv20
