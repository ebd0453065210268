#include "lcd/words.h"

#include "core/instrument.h"

namespace kv20 {

// Fixed slots, so that a setting value can index straight into the table.
const char unit_names[3][UNIT_NAME_SLOT] = {"mph", "km/h", "knots"};
const char filter_names[3][FILTER_NAME_SLOT] = {"NONE", "FAST", "SLOW"};
const char off_on_names[2][OFF_ON_SLOT] = {"OFF", "ON"};

const char* unit_name(std::uint8_t unit) {
    return unit_names[unit > UNIT_KNOTS ? UNIT_MPH : unit];
}

}  // namespace kv20
