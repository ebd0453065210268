// The three font tables, packed at compile time from the ASCII-art glyphs beside them (lcd/art.h).
#pragma once

#include <array>
#include <cstdint>

namespace kv20 {

// Codes 32..127, 5 column bytes a glyph, bit 7 the top row (always clear), bit 0 the bottom row.
inline constexpr int FONT_SMALL_FIRST = 32;
inline constexpr int FONT_SMALL_GLYPHS = 96;
inline constexpr int FONT_SMALL_BYTES = 5;
// Codes 32..131, 8 column bytes a glyph, bit 0 the top row.
inline constexpr int FONT_NORMAL_FIRST = 32;
inline constexpr int FONT_NORMAL_GLYPHS = 100;
inline constexpr int FONT_NORMAL_BYTES = 8;
// Codes 45..57, four pages of 22 column bytes a glyph, bit 0 the top row of its page.
inline constexpr int FONT_BIG_FIRST = 45;
inline constexpr int FONT_BIG_GLYPHS = 13;
inline constexpr int FONT_BIG_WIDTH = 22;
inline constexpr int FONT_BIG_BYTES = 88;

extern const std::array<std::uint8_t, FONT_SMALL_GLYPHS * FONT_SMALL_BYTES> font_small;
extern const std::array<std::uint8_t, FONT_NORMAL_GLYPHS * FONT_NORMAL_BYTES> font_normal;
extern const std::array<std::uint8_t, FONT_BIG_GLYPHS * FONT_BIG_BYTES> font_big;

}  // namespace kv20
