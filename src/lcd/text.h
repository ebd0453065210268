// Text in the three fonts, written into the frame a glyph column (or a whole cell) at a time. The
// pixels are those of plotting each glyph bit with lcd_plot: coordinates are 8-bit and wrap, and
// what lies off the LCD is clipped. Texts longer than TEXT_MAX_CHARS are cut there.
#pragma once

#include <cstdint>

#include "lcd/frame.h"

namespace kv20 {

inline constexpr int TEXT_MAX_CHARS = 31;

// The tall argument of the 8x8 font: its own height, or every row doubled.
inline constexpr std::uint8_t TEXT_NORMAL_HEIGHT = 0;
inline constexpr std::uint8_t TEXT_DOUBLE_HEIGHT = 1;
// The invert argument of the 8x8 font: the glyph on a clear cell, or cut out of a set one.
inline constexpr std::uint8_t TEXT_PLAIN = 0;
inline constexpr std::uint8_t TEXT_INVERTED = 1;

// Small 5x7 font in a 6x8 cell; glyph rows y..y+6. Characters from index invert_from on are
// drawn inverted (background set, glyph left as it is).
void text_small(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                std::uint8_t invert_from);
void text_small_centered(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                         std::uint8_t invert_from);
// Normal 8x8 font. tall 1: double height, glyph pixels set (mode 1) or cleared (mode 0), other
// modes draw nothing. Otherwise normal height; invert 1 writes the whole cell inverted.
void text_normal(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                 std::uint8_t tall, std::uint8_t mode, std::uint8_t invert);
void text_normal_centered(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                          std::uint8_t tall, std::uint8_t mode, std::uint8_t invert);
// Big 22x32 digits for the airspeed figure; '-', '.' and '+' are bars.
void text_big(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text);

}  // namespace kv20
