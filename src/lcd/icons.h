// The eight 32x32 icons and their copy into the frame.
#pragma once

#include <array>
#include <cstdint>

#include "core/instrument.h"

namespace kv20 {

using IconId = std::uint8_t;
inline constexpr IconId ICON_LOG = 0;
inline constexpr IconId ICON_EXIT = 1;
inline constexpr IconId ICON_TOOLS = 2;
inline constexpr IconId ICON_QUERY = 3;
inline constexpr IconId ICON_SIGNAL = 4;
inline constexpr IconId ICON_NOTICE = 5;
inline constexpr IconId ICON_DISPLAY = 6;
inline constexpr IconId ICON_DIAL = 7;

inline constexpr int ICON_COUNT = 8;
inline constexpr int ICON_TABLE_BYTES = 1024;

// Two strips of four icons; icon n, page p, column c is byte
// (n / 4) * 512 + p * 128 + (n % 4) * 32 + c, in the frame's bit order.
extern const std::array<std::uint8_t, ICON_TABLE_BYTES> icon_table;

// Copies the icon over columns 4..35 of rows 16..47 (ICON_QUERY: rows 8..39), replacing what was
// there. Numbers above 7 draw nothing.
void lcd_icon(Instrument& in, IconId icon);

}  // namespace kv20
