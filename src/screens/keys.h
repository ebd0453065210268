// The one-slot input latch and the wrap-around steps of the speed settings.
#pragma once

#include <cstdint>

#include "core/instrument.h"

namespace kv20 {

// One of the five real keys; any other nonzero code is consumed without effect.
inline bool is_key(KeyEvent key) {
    return key >= KEY_PUSH && key <= KEY_F2;
}

// Which way a key moves a value being edited. F1 is the up key: it raises a value although it
// selects the previous row.
enum class Adjust : std::uint8_t { None, Raise, Lower };

// KEY_CW and KEY_F1 raise, KEY_CCW and KEY_F2 lower; any other key does neither.
Adjust key_adjust(KeyEvent key);

// Keeps the first key given since the last screen call; later ones are lost.
void post_key(Instrument& in, KeyEvent key);
// Moves the selection of a list: KEY_CW and KEY_F2 select the next row, KEY_CCW and KEY_F1 the
// previous one, stopping at row 0 and at last_row. Any other key changes nothing.
void select_row(Instrument& in, KeyEvent key, std::uint8_t last_row);
// Adds edit_step; a step past the maximum lands on the minimum.
void step_up_wrap(Instrument& in, std::uint32_t& value, std::uint32_t min, std::uint32_t max);
// Subtracts edit_step; a step below the minimum lands on the maximum.
void step_down_wrap(Instrument& in, std::uint32_t& value, std::uint32_t min, std::uint32_t max);

}  // namespace kv20
