#include "lcd/text.h"

#include <array>
#include <cstring>

#include "lcd/fonts.h"

namespace kv20 {

namespace {

// The characters drawn of a text: up to its zero, at most TEXT_MAX_CHARS, so a caller's overlong
// text is cut instead of being read past that.
std::uint8_t text_length(const char* text) {
    std::uint8_t length = 0;
    while (length < TEXT_MAX_CHARS && text[length] != '\0') ++length;
    return length;
}

std::uint8_t code_of(char c) {
    return static_cast<std::uint8_t>(c);
}

bool in_font(std::uint8_t code, int first, int glyphs) {
    return code >= first && code < first + glyphs;
}

// A glyph column is drawn as one word, bit 0 its top row, shifted to its rows and written into the
// pages it reaches. Rows wrap at 256 like every 8-bit coordinate: a cell that starts near the
// bottom of the 8-bit range shows its lower rows at the top of the LCD. Where a text's rows land
// is worked out once per text; rows off the LCD go to a scratch row, so no write needs a test.
template <int Height>
class Rows {
  public:
    Rows(LcdFrame& frame, std::uint8_t top_row) {
        static_assert(Height % 8 == 0 && Height <= 32);
        // The cell's top on the LCD: above it (negative) when the cell wraps round to row 0.
        const int top = top_row < LCD_HEIGHT ? top_row : top_row - 256;
        if (top + Height <= 0) return;  // every row lies below the LCD
        const int first_page = top >= 0 ? top / 8 : -((7 - top) / 8);
        shift_ = top - 8 * first_page;
        // On a page edge the last page of the span gets nothing.
        pages_written_ = shift_ == 0 ? SPAN - 1 : SPAN;
        for (int i = 0; i < SPAN; ++i) {
            const int page = first_page + i;
            if (page >= 0 && page < LCD_PAGES) {
                pages_[i] = frame.bytes + page * LCD_WIDTH;
            } else {
                // Cleared, so that nothing there is read before it is set.
                if (i < pages_written_ && !scratch_cleared_) {
                    std::memset(scratch_, 0, sizeof scratch_);
                    scratch_cleared_ = true;
                }
                pages_[i] = scratch_;
            }
        }
        constexpr std::uint64_t every_byte = 0x0101010101010101ull;
        upper_ = every_byte * ((0xFFu << shift_) & 0xFFu);
        lower_ = every_byte * (0xFFu >> (8 - shift_));
        visible_ = true;
    }

    // The pages point into this object.
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    bool visible() const { return visible_; }

    // Rows of column x: the bits of clear cleared, then the bits of set set.
    void write(std::uint8_t x, std::uint64_t clear, std::uint64_t set) const {
        clear <<= shift_;
        set <<= shift_;
        for (int i = 0; i < pages_written_; ++i) {
            std::uint8_t& byte = pages_[i][x];
            byte = static_cast<std::uint8_t>((byte & ~(clear >> (8 * i))) | (set >> (8 * i)));
        }
    }

    // Eight neighbouring columns from x on at once, one byte of each word a column (as memcpy lays
    // them out), in the cell's eight rows from 8 * row on: the bits of clear cleared, then those of
    // set set. Each byte is shifted on its own, by masking. The eight columns must lie on the LCD.
    void write_eight(std::uint8_t x, std::uint64_t clear, std::uint64_t set, int row = 0) const {
        if (shift_ == 0) {
            // On a page edge the cell's row is one page's bytes.
            write_page(pages_[row] + x, clear, set);
            return;
        }
        const int down = shift_;
        write_page(pages_[row] + x, (clear << down) & upper_, (set << down) & upper_);
        write_page(pages_[row + 1] + x, (clear >> (8 - down)) & lower_,
                   (set >> (8 - down)) & lower_);
    }

  private:
    static void write_page(std::uint8_t* at, std::uint64_t clear, std::uint64_t set) {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        bytes = (bytes & ~clear) | set;
        std::memcpy(at, &bytes, sizeof bytes);
    }

    static constexpr int SPAN = Height / 8 + 1;  // a cell that does not start on a page edge
    std::uint8_t* pages_[SPAN] = {};
    std::uint8_t scratch_[LCD_WIDTH];
    bool scratch_cleared_ = false;
    int shift_ = 0;
    // On a page edge the last page of the span gets nothing.
    int pages_written_ = 0;
    // Which bits of each byte of a word of eight columns lie in the first page and in the second.
    std::uint64_t upper_ = 0;
    std::uint64_t lower_ = 0;
    bool visible_ = false;
};

// The small font keeps its top row in bit 7; the LCD keeps it in bit 0.
constexpr std::array<std::uint8_t, 256> reversed_bits = [] {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            if ((v >> b) & 1) r |= 0x80 >> b;
        table[v] = static_cast<std::uint8_t>(r);
    }
    return table;
}();

// Each bit of a normal-font column twice over, for double height.
constexpr std::array<std::uint16_t, 256> doubled_bits = [] {
    std::array<std::uint16_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int d = 0;
        for (int b = 0; b < 8; ++b)
            if ((v >> b) & 1) d |= 3 << (2 * b);
        table[v] = static_cast<std::uint16_t>(d);
    }
    return table;
}();

bool on_lcd(std::uint8_t x) {
    return x < LCD_WIDTH;
}

// A 6x8 cell: five glyph columns and a blank one. An inverted cell sets every pixel the glyph
// leaves clear; nothing is ever cleared.
void small_glyph(const Rows<8>& rows, std::uint8_t x, std::uint8_t code, bool inverted) {
    if (!in_font(code, FONT_SMALL_FIRST, FONT_SMALL_GLYPHS)) return;
    const int first_byte = (code - FONT_SMALL_FIRST) * FONT_SMALL_BYTES;
    for (std::uint8_t c = 0; c < 6; ++c) {
        const auto px = static_cast<std::uint8_t>(x + c);
        if (!on_lcd(px)) continue;
        const std::uint8_t column = c < FONT_SMALL_BYTES ? font_small[first_byte + c] : 0;
        std::uint8_t cell = reversed_bits[column];
        if (inverted) cell = static_cast<std::uint8_t>(~cell);
        if (cell != 0) rows.write(px, 0, cell);
    }
}

// How a normal-font text changes a column: what it clears and what it sets, from the glyph's bits.
struct NormalStyle {
    bool tall;
    bool clears;    // double height in mode 0: the glyph is cut out
    bool inverted;  // the cell is written whole, the glyph clear on a set ground
};

template <int Height>
void normal_glyph(const Rows<Height>& rows, std::uint8_t x, std::uint8_t code, NormalStyle style) {
    if (!in_font(code, FONT_NORMAL_FIRST, FONT_NORMAL_GLYPHS)) return;
    const int first_byte = (code - FONT_NORMAL_FIRST) * FONT_NORMAL_BYTES;
    if (x <= LCD_WIDTH - FONT_NORMAL_BYTES) {
        // The whole cell is on the LCD: its columns are neighbouring bytes of the frame.
        if constexpr (Height == 8) {
            std::uint64_t glyph;
            std::memcpy(&glyph, &font_normal[first_byte], sizeof glyph);
            if (style.inverted) {
                rows.write_eight(x, ~std::uint64_t{0}, ~glyph);
            } else {
                rows.write_eight(x, 0, glyph);
            }
        } else {
            // Double height: each column's doubled bits, the upper eight rows in one word and
            // the lower eight in the other.
            std::uint64_t upper = 0;
            std::uint64_t lower = 0;
            for (int c = 0; c < FONT_NORMAL_BYTES; ++c) {
                const std::uint16_t bits = doubled_bits[font_normal[first_byte + c]];
                upper |= std::uint64_t{static_cast<std::uint8_t>(bits)} << (8 * c);
                lower |= std::uint64_t{static_cast<std::uint8_t>(bits >> 8)} << (8 * c);
            }
            if (style.clears) {
                rows.write_eight(x, upper, 0, 0);
                rows.write_eight(x, lower, 0, 1);
            } else {
                rows.write_eight(x, 0, upper, 0);
                rows.write_eight(x, 0, lower, 1);
            }
        }
        return;
    }
    for (std::uint8_t c = 0; c < FONT_NORMAL_BYTES; ++c) {
        const auto px = static_cast<std::uint8_t>(x + c);
        if (!on_lcd(px)) continue;
        const std::uint8_t column = font_normal[first_byte + c];
        if (style.tall) {
            const std::uint16_t bits = doubled_bits[column];
            if (style.clears) {
                rows.write(px, bits, 0);
            } else {
                rows.write(px, 0, bits);
            }
        } else if (style.inverted) {
            rows.write(px, 0xFF, static_cast<std::uint8_t>(~column));
        } else if (column != 0) {
            rows.write(px, 0, column);
        }
    }
}

// Eight (or, last, FONT_BIG_WIDTH % 8) columns of the glyph's four page rows from column c on,
// set where the glyph is.
template <int Columns>
void big_columns(const Rows<32>& rows, std::uint8_t x, int first_byte, int c) {
    for (int p = 0; p < 4; ++p) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &font_big[first_byte + p * FONT_BIG_WIDTH + c], Columns);
        if (bits != 0) rows.write_eight(static_cast<std::uint8_t>(x + c), 0, bits, p);
    }
}

void big_glyph(const Rows<32>& rows, std::uint8_t x, std::uint8_t code) {
    const int first_byte = (code - FONT_BIG_FIRST) * FONT_BIG_BYTES;
    constexpr int whole = FONT_BIG_WIDTH / 8 * 8;
    constexpr int rest = FONT_BIG_WIDTH % 8;
    // Eight columns at a time where the glyph's columns, rounded up to a whole eight, lie on the
    // LCD; the columns past the glyph get no bits.
    if (x <= LCD_WIDTH - (whole + (rest > 0 ? 8 : 0))) {
        for (int c = 0; c < whole; c += 8) big_columns<8>(rows, x, first_byte, c);
        if constexpr (rest > 0) big_columns<rest>(rows, x, first_byte, whole);
        return;
    }
    for (std::uint8_t c = 0; c < FONT_BIG_WIDTH; ++c) {
        const auto px = static_cast<std::uint8_t>(x + c);
        if (!on_lcd(px)) continue;
        std::uint64_t column = 0;
        for (int p = 0; p < 4; ++p)
            column |= std::uint64_t{font_big[first_byte + p * FONT_BIG_WIDTH + c]} << (8 * p);
        if (column != 0) rows.write(px, 0, column);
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

template <int Height>
void normal_text(const Rows<Height>& rows, std::uint8_t x, const char* text, NormalStyle style) {
    if (!rows.visible()) return;
    // Up to the zero, at most TEXT_MAX_CHARS (see text_length).
    for (std::uint8_t i = 0; i < TEXT_MAX_CHARS && text[i] != '\0'; ++i) {
        normal_glyph(rows, x, code_of(text[i]), style);
        x = static_cast<std::uint8_t>(x + FONT_NORMAL_BYTES);
    }
}

constexpr std::uint8_t BIG_DIGIT_ADVANCE = 22;
constexpr std::uint8_t BIG_BAR_ADVANCE = 12;
constexpr int BIG_HEIGHT = 32;

}  // namespace

void text_small(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                std::uint8_t invert_from) {
    // The cell starts one row above y: its top row is the glyph's always-blank bit 7.
    const Rows<8> rows(frame, static_cast<std::uint8_t>(y - 1));
    if (!rows.visible()) return;
    bool inverted = false;
    // Up to the zero, at most TEXT_MAX_CHARS (see text_length).
    for (std::uint8_t i = 0; i < TEXT_MAX_CHARS && text[i] != '\0'; ++i) {
        if (i == invert_from) inverted = true;
        small_glyph(rows, x, code_of(text[i]), inverted);
        x = static_cast<std::uint8_t>(x + 6);
    }
}

void text_small_centered(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                         std::uint8_t invert_from) {
    const std::uint8_t length = text_length(text);
    text_small(frame, static_cast<std::uint8_t>(x - 3 * length), y, text, invert_from);
}

void text_normal(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                 std::uint8_t tall, std::uint8_t mode, std::uint8_t invert) {
    const NormalStyle style{tall == 1, mode == PLOT_CLEAR, invert == 1};
    // Double height never touches the background; only modes 0 and 1 draw.
    if (style.tall && mode != PLOT_SET && mode != PLOT_CLEAR) return;
    if (style.tall) {
        normal_text(Rows<16>(frame, y), x, text, style);
    } else {
        normal_text(Rows<8>(frame, y), x, text, style);
    }
}

void text_normal_centered(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text,
                          std::uint8_t tall, std::uint8_t mode, std::uint8_t invert) {
    const std::uint8_t length = text_length(text);
    text_normal(frame, static_cast<std::uint8_t>(x - 4 * length), y, text, tall, mode, invert);
}

void text_big(LcdFrame& frame, std::uint8_t x, std::uint8_t y, const char* text) {
    const Rows<BIG_HEIGHT> rows(frame, y);
    const std::uint8_t length = text_length(text);
    for (std::uint8_t i = 0; i < length; ++i) {
        const std::uint8_t code = code_of(text[i]);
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
        } else if (in_font(code, FONT_BIG_FIRST, FONT_BIG_GLYPHS) && rows.visible()) {
            big_glyph(rows, x, code);
        }
        x = static_cast<std::uint8_t>(x + advance);
    }
}

}  // namespace kv20
