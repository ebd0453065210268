// Word tables of the setting rows: fixed-width slots, each text zero-terminated inside its slot.
#pragma once

#include <cstdint>

namespace kv20 {

inline constexpr int UNIT_NAME_SLOT = 7;
inline constexpr int FILTER_NAME_SLOT = 5;
inline constexpr int OFF_ON_SLOT = 4;

extern const char unit_names[3][UNIT_NAME_SLOT];
extern const char filter_names[3][FILTER_NAME_SLOT];
extern const char off_on_names[2][OFF_ON_SLOT];

// The name of a unit from unit_names. A unit above 2 counts as mph, as it does for the speed
// ranges, so every screen shows the unit the instrument measures in.
const char* unit_name(std::uint8_t unit);

}  // namespace kv20
