// Draws every glyph of the three fonts, straight from their tables, onto one sheet, with a few
// lines of real screen text below drawn through the text routines. Each glyph cell is shaded so
// its spacing shows. Usage: glyph_sheet <out.png>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lcd/fonts.h"
#include "lcd/frame.h"
#include "lcd/text.h"
#include "support/png.h"

namespace {

using namespace kv20;

constexpr int SCALE = 4;
constexpr int GAP = 2;  // sheet pixels between cells, in font pixels
// Counted in sheet pixels, unlike GAP and LABEL_W: it is added after scaling, and main allows for
// it on both sides.
constexpr int MARGIN = 8;
constexpr int LABEL_W = 16;  // font pixels left of each row for its first code
constexpr std::uint8_t INK = 0;
constexpr std::uint8_t CELL = 215;
constexpr std::uint8_t PAPER = 255;
constexpr std::uint8_t SCREEN = 190;

// A greyscale picture stored row by row, one byte per pixel, that starts out as blank paper. Width
// and height are in sheet pixels, margins included, while drawing positions are given in font
// pixels.
struct Sheet {
    int width;
    int height;
    std::vector<std::uint8_t> grey;

    Sheet(int w, int h) : width(w), height(h), grey(static_cast<std::size_t>(w * h), PAPER) {}

    // One font pixel, SCALE x SCALE sheet pixels, at font-pixel position (x, y) of the sheet.
    void dot(int x, int y, std::uint8_t shade, int scale = SCALE) {
        for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
                // At the default scale, font pixel x = 1 covers sheet columns 8 + 4 = 12 to 15.
                const int sx = MARGIN + x * scale + dx;
                const int sy = MARGIN + y * scale + dy;
                // Without the check on x, a dot beyond the right edge would turn up at the start
                // of the next row.
                if (sx >= 0 && sx < width && sy >= 0 && sy < height) {
                    grey[static_cast<std::size_t>(sy * width + sx)] = shade;
                }
            }
        }
    }
};

// A label in the small font, drawn by the text routine into a scratch frame and copied at half
// the glyphs' scale.
void label(Sheet& sheet, int x, int y, const char* text) {
    LcdFrame f{};
    text_small(f, 0, 1, text, 100);
    // Only the top eight rows of the scratch frame are copied, which is where the text was drawn.
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < LCD_WIDTH; ++c) {
            if (lcd_test(f, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r))) {
                const int sx = x * SCALE + c * SCALE / 2;
                const int sy = y * SCALE + r * SCALE / 2;
                // Evaluated from left to right this is 2 * 4 / 2 = 4, the four sheet pixels of a 2
                // x 2 block; the remainder of d gives the column and the quotient the row. It
                // relies on SCALE being even.
                for (int d = 0; d < SCALE / 2 * SCALE / 2; ++d) {
                    const int px = MARGIN + sx + d % (SCALE / 2);
                    const int py = MARGIN + sy + d / (SCALE / 2);
                    // Only the far edges are checked, so x and y must not be negative.
                    if (px < sheet.width && py < sheet.height) {
                        sheet.grey[static_cast<std::size_t>(py * sheet.width + px)] = INK;
                    }
                }
            }
        }
    }
}

// Describes one font for draw_font. The tables are packed differently, so each font brings its own
// pixel function; first is the character code of glyph 0 and is used only for the row labels.
struct Font {
    const char* name;
    int first;
    int glyphs;
    int cell_w;
    int cell_h;
    int per_row;
    bool (*pixel)(int glyph, int col, int row);
};

bool small_pixel(int g, int c, int r) {
    // The cell is wider than the stored glyph. Columns past the stored bytes are spacing, and
    // reading on would show the start of the next glyph.
    if (c >= FONT_SMALL_BYTES) return false;
    // Each byte is one column. The masks are taken in reverse order here, from 7 down to 0,
    // whereas normal_pixel uses them in row order.
    return (font_small[static_cast<std::size_t>(g * FONT_SMALL_BYTES + c)] & bit_masks[7 - r]) != 0;
}

bool normal_pixel(int g, int c, int r) {
    return (font_normal[static_cast<std::size_t>(g * FONT_NORMAL_BYTES + c)] & bit_masks[r]) != 0;
}

bool big_pixel(int g, int c, int r) {
    // A big glyph is stored in bands of eight rows, with one byte per column in each band. Row 19,
    // for example, is in band 2 and uses mask 3.
    const int byte = g * FONT_BIG_BYTES + (r / 8) * FONT_BIG_WIDTH + c;
    return (font_big[static_cast<std::size_t>(byte)] & bit_masks[r % 8]) != 0;
}

int rows_of(const Font& f) {
    // Rounds up so that a partly filled last row counts: 17 glyphs at 16 per row give (17 + 15) /
    // 16 = 2.
    return (f.glyphs + f.per_row - 1) / f.per_row;
}

// Must equal the distance draw_font moves down, 6 for the heading plus the glyph rows, because
// main sizes the sheet from it before anything is drawn.
int font_height(const Font& f) {
    return 6 + rows_of(f) * (f.cell_h + GAP);
}

int draw_font(Sheet& sheet, const Font& f, int top) {
    label(sheet, 0, top, f.name);
    top += 6;
    for (int g = 0; g < f.glyphs; ++g) {
        const int gx = LABEL_W + (g % f.per_row) * (f.cell_w + GAP);
        const int gy = top + (g / f.per_row) * (f.cell_h + GAP);
        if (g % f.per_row == 0) label(sheet, 0, gy, std::to_string(f.first + g).c_str());
        for (int r = 0; r < f.cell_h; ++r) {
            for (int c = 0; c < f.cell_w; ++c) {
                sheet.dot(gx + c, gy + r, f.pixel(g, c, r) ? INK : CELL);
            }
        }
    }
    return top + rows_of(f) * (f.cell_h + GAP);
}

// Real screen lines through the text routines, one LCD-sized panel each.
struct Sample {
    void (*draw)(LcdFrame&);
};

// Together these lines contain every printable ASCII character.
void sample_small(LcdFrame& f) {
    text_small(f, 1, 2, "ABCDEFGHIJKLMNOPQRS", 100);
    text_small(f, 1, 11, "TUVWXYZ 0123456789", 100);
    text_small(f, 1, 20, "abcdefghijklmnopqrs", 100);
    text_small(f, 1, 29, "tuvwxyz !\"#$%&'()*+", 100);
    text_small(f, 1, 38, ",-./:;<=>?@[\\]^_`", 100);
    text_small(f, 1, 47, "20| 5} 7~ {}", 100);
    text_small_centered(f, 57, 56, "ornivexaero.com", 3);
}

void sample_normal(LcdFrame& f) {
    text_normal_centered(f, 57, 0, " MAX AIRSPEED ", 0, 1, 1);
    text_normal(f, 1, 10, "USE { } OR ~", 0, 1, 0);
    // The space after each escape is needed: a hex escape takes in all hex digits that follow it,
    // so a letter from a to f or a digit placed directly behind it would change the code.
    text_normal(f, 1, 19, "\x80 \x81 \x82 \x83 km/h 12|", 0, 1, 0);
    text_normal(f, 1, 28, "Quick brown fox", 0, 1, 0);
    text_normal(f, 1, 37, "jumps: lazy dog?", 0, 1, 0);
    text_normal(f, 1, 46, "VNE 130 knots", 0, 1, 0);
    text_normal(f, 1, 55, "\x7f @#$%&*+=/", 0, 1, 0);
}

void sample_tall(LcdFrame& f) {
    text_normal(f, 10, 5, "ORNIVEX AERO", 1, 1, 0);
    text_normal_centered(f, 58, 28, "KV-20", 1, 1, 0);
    text_small(f, 85, 48, "1.06", 100);
}

// The big glyphs are 32 rows high, so lines at 0 and 32 stack without overlapping. With
// sample_big2 these strings cover all ten digits, the signs, the point and the blank.
void sample_big(LcdFrame& f) {
    text_big(f, 0, 0, "-1.5");
    text_big(f, 0, 32, "+230");
}

void sample_big2(LcdFrame& f) {
    text_big(f, 0, 0, "4.678");
    text_big(f, 0, 32, "90 1");
}

// Paints the unset pixels too, so the panel's full area shows against the paper.
void draw_panel(Sheet& sheet, const LcdFrame& f, int x, int y) {
    for (int r = 0; r < LCD_HEIGHT; ++r) {
        for (int c = 0; c < LCD_WIDTH; ++c) {
            sheet.dot(x + c, y + r,
                      lcd_test(f, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r))
                          ? INK
                          : SCREEN);
        }
    }
}

}  // namespace

// Works out the layout in font pixels first, because the sheet cannot grow once created, then
// draws the fonts and the sample panels. Returns 2 for wrong usage and 1 if the picture cannot be
// written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.png>\n", argv[0]);
        return 2;
    }
    const Font fonts[] = {
        {"font_small", FONT_SMALL_FIRST, FONT_SMALL_GLYPHS, 6, 8, 16, small_pixel},
        {"font_normal", FONT_NORMAL_FIRST, FONT_NORMAL_GLYPHS, 8, 8, 16, normal_pixel},
        {"font_big", FONT_BIG_FIRST, FONT_BIG_GLYPHS, FONT_BIG_WIDTH, 32, 7, big_pixel},
    };
    const Sample samples[] = {
        {sample_small}, {sample_normal}, {sample_tall}, {sample_big}, {sample_big2}};
    constexpr int PANELS_PER_ROW = 3;
    constexpr int SAMPLE_ROWS = 2;

    // The 7 has to follow the big font's per_row in the table above.
    int width = LABEL_W + 7 * (FONT_BIG_WIDTH + GAP);
    width = std::max(width, PANELS_PER_ROW * (LCD_WIDTH + 4));
    int height = 0;
    for (const Font& f : fonts) height += font_height(f) + 4;
    // The extra 6 leave room for the heading drawn just above the panels.
    const int samples_top = height + 6;
    // Two rows of three panels hold up to six samples. A seventh would need a larger SAMPLE_ROWS,
    // or its dots would fall off the sheet and be dropped.
    height = samples_top + SAMPLE_ROWS * (LCD_HEIGHT + 4);

    Sheet sheet(width * SCALE + 2 * MARGIN, height * SCALE + 2 * MARGIN);
    int top = 0;
    for (const Font& f : fonts) top = draw_font(sheet, f, top) + 4;
    label(sheet, 0, samples_top - 6, "text routines");
    int i = 0;
    for (const Sample& s : samples) {
        LcdFrame f{};
        s.draw(f);
        // Fills the panels row by row: sample 4 goes to column 1 of row 1.
        draw_panel(sheet, f, (i % PANELS_PER_ROW) * (LCD_WIDTH + 4),
                   samples_top + (i / PANELS_PER_ROW) * (LCD_HEIGHT + 4));
        ++i;
    }
    if (!kv20::test::png_write_grey(argv[1], sheet.width, sheet.height, sheet.grey)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
