// The three font tables, built at compile time from the ASCII-art glyphs beside them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

namespace glyph_art {

// The pixels of a run of glyphs, as read from their ASCII art.
template <std::size_t Glyphs, std::size_t Rows, std::size_t Cols>
struct Pixels {
    std::array<bool, Glyphs * Rows * Cols> on{};

    constexpr bool at(std::size_t glyph, std::size_t row, std::size_t col) const {
        return on[(glyph * Rows + row) * Cols + col];
    }
};

// Reads glyph blocks. Each block is a label line that starts with the glyph's character code in
// decimal, followed by exactly Rows lines of exactly Cols characters, '#' set and '.' clear.
// Blank lines are ignored. The codes must run from first_code without a gap. Any slip in the art
// (a short row, a stray character, a missing or misplaced glyph) stops the compilation, because
// the throw cannot be evaluated in a constant expression.
template <std::size_t Glyphs, std::size_t Rows, std::size_t Cols>
consteval Pixels<Glyphs, Rows, Cols> parse(std::string_view art, int first_code) {
    Pixels<Glyphs, Rows, Cols> out{};
    std::size_t glyphs = 0;
    std::size_t row = Rows;
    std::size_t pos = 0;
    while (pos < art.size()) {
        std::size_t end = art.find('\n', pos);
        if (end == std::string_view::npos) end = art.size();
        const std::string_view line = art.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        if (line[0] == '#' || line[0] == '.') {
            if (glyphs == 0 || row >= Rows) throw "art row outside a glyph block";
            if (line.size() != Cols) throw "art row of the wrong width";
            for (std::size_t c = 0; c < Cols; ++c) {
                if (line[c] != '#' && line[c] != '.') throw "art row holds a stray character";
                out.on[((glyphs - 1) * Rows + row) * Cols + c] = line[c] == '#';
            }
            ++row;
            continue;
        }
        if (row != Rows) throw "glyph block too short";
        if (glyphs == Glyphs) throw "more glyph blocks than the font holds";
        int code = 0;
        std::size_t i = 0;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9')
            code = code * 10 + (line[i++] - '0');
        if (i == 0) throw "label line without a character code";
        if (code != first_code + static_cast<int>(glyphs)) throw "glyph block out of order";
        ++glyphs;
        row = 0;
    }
    if (glyphs != Glyphs) throw "fewer glyph blocks than the font holds";
    if (row != Rows) throw "last glyph block too short";
    return out;
}

}  // namespace glyph_art

}  // namespace kv20
