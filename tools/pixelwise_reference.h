// The drawing routines as they were when every pixel went through lcd_plot, kept word for word as
// the reference the byte-wise routines are compared with (kv20_draw_compare). Only the frame type
// is this namespace's own, so that a call here never reaches the routines under test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "lcd/fonts.h"
#include "lcd/frame.h"
#include "lcd/text.h"

namespace kv20::pixelwise_reference {

struct LcdFrame {
    std::uint8_t bytes[LCD_BYTES];
};

inline void lcd_plot(LcdFrame& frame, std::uint8_t x, std::uint8_t y, PlotMode mode);
inline bool lcd_test(const LcdFrame& frame, std::uint8_t x, std::uint8_t y);
inline void lcd_line(LcdFrame& frame, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                     std::int32_t y1, PlotMode mode);

// ---- frame.cpp ----
namespace {

bool on_screen(std::uint8_t x, std::uint8_t y) {
    return x < LCD_WIDTH && y < LCD_HEIGHT;
}

int byte_index(std::uint8_t x, std::uint8_t y) {
    return (y / 8) * LCD_WIDTH + x;
}

// The walk is kept to the steps whose coordinates lie in this range. No drawing of the instrument
// comes near it, and it bounds a line between the far ends of int32 to 65,536 steps instead of
// four billion, which would stall the pass.
constexpr std::int64_t WALK_MIN = -32768;
constexpr std::int64_t WALK_MAX = 32767;

bool within_walk(std::int64_t v) {
    return v >= WALK_MIN && v <= WALK_MAX;
}

// One Bresenham walk along the longer axis, in 64-bit arithmetic so that no pair of int32 end
// points can overflow. The steps before the walk range are skipped in closed form: before step i
// the shorter axis has moved ceil((2 * minor * i - major) / (2 * major)) times, which is what the
// step-by-step error term gives.
struct Walk {
    std::int64_t major0, minor0;  // start point
    std::int64_t major, minor;    // lengths, major >= minor >= 0
    std::int64_t major_step, minor_step;
};

template <bool XMajor>
void walk(LcdFrame& frame, const Walk& w, PlotMode mode) {
    const std::int64_t first =
        std::max<std::int64_t>(0, w.major_step > 0 ? WALK_MIN - w.major0 : w.major0 - WALK_MAX);
    const std::int64_t last = std::min<std::int64_t>(
        w.major, w.major_step > 0 ? WALK_MAX - w.major0 : w.major0 - WALK_MIN);
    if (first > last) return;

    // minor * first < 2^64; split it by major so that nothing wider is needed.
    const std::uint64_t product =
        static_cast<std::uint64_t>(w.minor) * static_cast<std::uint64_t>(first);
    const auto divisor = static_cast<std::uint64_t>(w.major > 0 ? w.major : 1);
    const auto whole = static_cast<std::int64_t>(product / divisor);
    const auto rest = static_cast<std::int64_t>(product % divisor);
    const bool round_up = 2 * rest > w.major;
    std::int64_t minor_pos = w.minor0 + w.minor_step * (whole + (round_up ? 1 : 0));
    std::int64_t err = 2 * w.minor - w.major + 2 * rest - (round_up ? 2 * w.major : 0);

    // The shorter axis is monotonic: when both its ends lie in the range, no point needs a test.
    const bool minor_inside =
        within_walk(w.minor0) && within_walk(w.minor0 + w.minor_step * w.minor);
    // An error term of exactly zero does not step the minor axis, so the walk depends on direction.
    std::int64_t major_pos = w.major0 + w.major_step * first;
    for (std::int64_t i = first; i <= last; ++i, major_pos += w.major_step) {
        if (minor_inside || within_walk(minor_pos)) {
            // Reduced modulo 256 as it is plotted, like every 8-bit coordinate.
            const auto major8 = static_cast<std::uint8_t>(major_pos);
            const auto minor8 = static_cast<std::uint8_t>(minor_pos);
            if constexpr (XMajor) {
                lcd_plot(frame, major8, minor8, mode);
            } else {
                lcd_plot(frame, minor8, major8, mode);
            }
        }
        if (err > 0) {
            minor_pos += w.minor_step;
            err += 2 * w.minor - 2 * w.major;
        } else {
            err += 2 * w.minor;
        }
    }
}

}  // namespace

inline void lcd_clear(LcdFrame& frame) {
    std::memset(frame.bytes, 0, sizeof frame.bytes);
}

inline bool lcd_test(const LcdFrame& frame, std::uint8_t x, std::uint8_t y) {
    if (!on_screen(x, y)) return false;
    return (frame.bytes[byte_index(x, y)] & bit_masks[y % 8]) != 0;
}

inline void lcd_plot(LcdFrame& frame, std::uint8_t x, std::uint8_t y, PlotMode mode) {
    if (!on_screen(x, y)) return;
    std::uint8_t& byte = frame.bytes[byte_index(x, y)];
    const std::uint8_t mask = bit_masks[y % 8];
    switch (mode) {
        case PLOT_CLEAR:
            byte &= static_cast<std::uint8_t>(~mask);
            break;
        case PLOT_SET:
            byte |= mask;
            break;
        case PLOT_TOGGLE:
            if (lcd_test(frame, x, y)) {
                byte &= static_cast<std::uint8_t>(~mask);
            } else {
                byte |= mask;
            }
            break;
        default:
            break;
    }
}

inline void lcd_line(LcdFrame& frame, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                     std::int32_t y1, PlotMode mode) {
    const std::int64_t dx = std::abs(std::int64_t{x1} - x0);
    const std::int64_t dy = std::abs(std::int64_t{y1} - y0);
    const std::int64_t sx = x0 > x1 ? -1 : 1;
    const std::int64_t sy = y0 > y1 ? -1 : 1;
    if (dx >= dy) {
        walk<true>(frame, {x0, y0, dx, dy, sx, sy}, mode);
    } else {
        walk<false>(frame, {y0, x0, dy, dx, sy, sx}, mode);
    }
}

inline void lcd_rect(LcdFrame& frame, std::uint8_t x0, std::uint8_t y0, std::uint8_t x1,
                     std::uint8_t y1, PlotMode mode) {
    // Each corner is plotted twice, so a toggled rectangle leaves its corners as they were.
    lcd_line(frame, x0, y0, x0, y1, mode);
    lcd_line(frame, x0, y0, x1, y0, mode);
    lcd_line(frame, x1, y0, x1, y1, mode);
    lcd_line(frame, x0, y1, x1, y1, mode);
}

inline void lcd_fill(LcdFrame& frame, std::uint8_t x0, std::uint8_t y0, std::uint8_t x1,
                     std::uint8_t y1, PlotMode mode) {
    // A wider counter, since x1 may be 255.
    for (unsigned x = x0; x <= x1; ++x)
        lcd_line(frame, static_cast<std::int32_t>(x), y0, static_cast<std::int32_t>(x), y1, mode);
}

// ---- text.cpp ----
namespace {

constexpr int TEXT_BUFFER_SIZE = TEXT_MAX_CHARS + 1;

// Texts are drawn from a working copy that is never longer than the buffer allows, so a caller's
// overlong text is cut instead of being read or written past its end. Returns the length.
std::uint8_t text_copy(char (&text_buffer)[TEXT_BUFFER_SIZE], const char* text) {
    std::uint8_t length = 0;
    while (length < TEXT_MAX_CHARS && text[length] != '\0') {
        text_buffer[length] = text[length];
        ++length;
    }
    text_buffer[length] = '\0';
    return length;
}

std::uint8_t code_of(char c) {
    return static_cast<std::uint8_t>(c);
}

bool in_font(std::uint8_t code, int first, int glyphs) {
    return code >= first && code < first + glyphs;
}

void small_glyph(LcdFrame& frame, std::uint8_t x, std::uint8_t y, std::uint8_t code,
                 bool inverted) {
    if (!in_font(code, FONT_SMALL_FIRST, FONT_SMALL_GLYPHS)) return;
    const int first_byte = (code - FONT_SMALL_FIRST) * FONT_SMALL_BYTES;
    for (std::uint8_t c = 0; c < 6; ++c) {
        const std::uint8_t column = c < FONT_SMALL_BYTES ? font_small[first_byte + c] : 0;
        for (std::uint8_t r = 0; r < 8; ++r) {
            const bool bit = (column & bit_masks[7 - r]) != 0;
            // The cell starts one row above y: its top row is the glyph's always-blank bit 7.
            const auto px = static_cast<std::uint8_t>(x + c);
            const auto py = static_cast<std::uint8_t>(y + r - 1);
            if (bit != inverted) lcd_plot(frame, px, py, PLOT_SET);
        }
    }
}

void normal_glyph(LcdFrame& frame, std::uint8_t x, std::uint8_t y, std::uint8_t code,
                  std::uint8_t tall, std::uint8_t mode, std::uint8_t invert) {
    if (!in_font(code, FONT_NORMAL_FIRST, FONT_NORMAL_GLYPHS)) return;
    const int first_byte = (code - FONT_NORMAL_FIRST) * FONT_NORMAL_BYTES;
    for (std::uint8_t c = 0; c < FONT_NORMAL_BYTES; ++c) {
        const std::uint8_t column = font_normal[first_byte + c];
        const auto px = static_cast<std::uint8_t>(x + c);
        for (std::uint8_t r = 0; r < 8; ++r) {
            const bool bit = (column & bit_masks[r]) != 0;
            if (tall == 1) {
                // Double height never touches the background; only modes 0 and 1 draw.
                if (!bit || (mode != PLOT_SET && mode != PLOT_CLEAR)) continue;
                lcd_plot(frame, px, static_cast<std::uint8_t>(y + 2 * r), mode);
                lcd_plot(frame, px, static_cast<std::uint8_t>(y + 2 * r + 1), mode);
            } else if (invert == 1) {
                lcd_plot(frame, px, static_cast<std::uint8_t>(y + r), bit ? PLOT_CLEAR : PLOT_SET);
            } else if (bit) {
                lcd_plot(frame, px, static_cast<std::uint8_t>(y + r), PLOT_SET);
            }
        }
    }
}

void big_glyph(LcdFrame& frame, std::uint8_t x, std::uint8_t y, std::uint8_t code) {
    const int first_byte = (code - FONT_BIG_FIRST) * FONT_BIG_BYTES;
    for (std::uint8_t p = 0; p < 4; ++p) {
        for (std::uint8_t c = 0; c < FONT_BIG_WIDTH; ++c) {
            const std::uint8_t column = font_big[first_byte + p * FONT_BIG_WIDTH + c];
            for (std::uint8_t b = 0; b < 8; ++b) {
                if ((column & bit_masks[b]) == 0) continue;
                lcd_plot(frame, static_cast<std::uint8_t>(x + c),
                         static_cast<std::uint8_t>(y + 8 * p + b), PLOT_SET);
            }
        }
    }
}

// The big font draws its minus, point and plus as plain bars rather than glyphs.
void big_minus(LcdFrame& frame, std::uint8_t x, std::uint8_t y) {
    for (int i = 0; i < 4; ++i) lcd_line(frame, x, y + 7 + i, x + 10, y + 7 + i, PLOT_SET);
}

void big_point(LcdFrame& frame, std::uint8_t x, std::uint8_t y) {
    for (int i = 0; i < 4; ++i) lcd_line(frame, x + 3 + i, y + 26, x + 3 + i, y + 29, PLOT_SET);
}

// The upright of the plus is centred on the minus bar: rows y + 4 to y + 13.
void big_plus(LcdFrame& frame, std::uint8_t x, std::uint8_t y) {
    big_minus(frame, x, y);
    for (int i = 0; i < 4; ++i) lcd_line(frame, x + 3 + i, y + 4, x + 3 + i, y + 13, PLOT_SET);
}

constexpr std::uint8_t BIG_DIGIT_ADVANCE = 22;
constexpr std::uint8_t BIG_BAR_ADVANCE = 12;

}  // namespace

inline void text_small(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                       std::uint8_t invert_from) {
    char text_buffer[TEXT_BUFFER_SIZE];
    const std::uint8_t length = text_copy(text_buffer, text);
    bool inverted = false;
    for (std::uint8_t i = 0; i < length; ++i) {
        if (i == invert_from) inverted = true;
        small_glyph(frame, x, y, code_of(text_buffer[i]), inverted);
        x = static_cast<std::uint8_t>(x + 6);
    }
}

inline void text_small_centered(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                                std::uint8_t invert_from) {
    char text_buffer[TEXT_BUFFER_SIZE];
    const std::uint8_t length = text_copy(text_buffer, text);
    text_small(frame, static_cast<std::uint8_t>(x - 3 * length), y, text_buffer, invert_from);
}

inline void text_normal(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                        std::uint8_t tall, std::uint8_t mode, std::uint8_t invert) {
    char text_buffer[TEXT_BUFFER_SIZE];
    const std::uint8_t length = text_copy(text_buffer, text);
    for (std::uint8_t i = 0; i < length; ++i) {
        normal_glyph(frame, x, y, code_of(text_buffer[i]), tall, mode, invert);
        x = static_cast<std::uint8_t>(x + FONT_NORMAL_BYTES);
    }
}

inline void text_normal_centered(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                                 std::uint8_t tall, std::uint8_t mode, std::uint8_t invert) {
    char text_buffer[TEXT_BUFFER_SIZE];
    const std::uint8_t length = text_copy(text_buffer, text);
    text_normal(frame, static_cast<std::uint8_t>(x - 4 * length), y, text_buffer, tall, mode,
                invert);
}

inline void text_big(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text) {
    char text_buffer[TEXT_BUFFER_SIZE];
    const std::uint8_t length = text_copy(text_buffer, text);
    for (std::uint8_t i = 0; i < length; ++i) {
        const std::uint8_t code = code_of(text_buffer[i]);
        std::uint8_t advance = BIG_DIGIT_ADVANCE;
        if (code == '-') {
            big_minus(frame, x, y);
            advance = BIG_BAR_ADVANCE;
        } else if (code == '.') {
            big_point(frame, x, y);
            advance = BIG_BAR_ADVANCE;
        } else if (code == '+') {
            big_plus(frame, x, y);
            advance = BIG_BAR_ADVANCE;
        } else if (in_font(code, FONT_BIG_FIRST, FONT_BIG_GLYPHS)) {
            big_glyph(frame, x, y, code);
        }
        x = static_cast<std::uint8_t>(x + advance);
    }
}

}  // namespace kv20::pixelwise_reference
