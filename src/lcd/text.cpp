#include "lcd/text.h"

#include "lcd/fonts.h"

namespace kv20 {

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

void text_small(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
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

void text_small_centered(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                         std::uint8_t invert_from) {
    char text_buffer[TEXT_BUFFER_SIZE];
    const std::uint8_t length = text_copy(text_buffer, text);
    text_small(frame, static_cast<std::uint8_t>(x - 3 * length), y, text_buffer, invert_from);
}

void text_normal(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                 std::uint8_t tall, std::uint8_t mode, std::uint8_t invert) {
    char text_buffer[TEXT_BUFFER_SIZE];
    const std::uint8_t length = text_copy(text_buffer, text);
    for (std::uint8_t i = 0; i < length; ++i) {
        normal_glyph(frame, x, y, code_of(text_buffer[i]), tall, mode, invert);
        x = static_cast<std::uint8_t>(x + FONT_NORMAL_BYTES);
    }
}

void text_normal_centered(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                          std::uint8_t tall, std::uint8_t mode, std::uint8_t invert) {
    char text_buffer[TEXT_BUFFER_SIZE];
    const std::uint8_t length = text_copy(text_buffer, text);
    text_normal(frame, static_cast<std::uint8_t>(x - 4 * length), y, text_buffer, tall, mode,
                invert);
}

void text_big(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text) {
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

}  // namespace kv20
