// Word tables of the setting rows: fixed-width slots, each text zero-terminated inside its slot.
#pragma once

namespace kv20 {

inline constexpr int UNIT_NAME_SLOT = 7;
inline constexpr int FILTER_NAME_SLOT = 5;
inline constexpr int OFF_ON_SLOT = 4;

extern const char unit_names[3][UNIT_NAME_SLOT];
extern const char filter_names[3][FILTER_NAME_SLOT];
extern const char off_on_names[2][OFF_ON_SLOT];

}  // namespace kv20
