/*
 * Checks the small, normal and big text routines pixel by pixel. Helpers read a frame as rows of
 * characters, as a count of lit pixels or as a bounding box, and look up glyph bits directly in
 * the font tables. Tests draw on empty, full or speckled frames: an empty one shows what was set,
 * a full one what was cut out, and a speckled one what was left alone. Where two calls must agree,
 * both are drawn and the frames compared whole.
 */
#include "lcd/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lcd/fonts.h"
#include "lcd/frame.h"
#include "support/frame_dump.h"

namespace kv20 {
namespace {

using Rows = std::vector<std::string>;

// The pixels of a window of the frame as rows of '#' and '.'; columns and rows beyond the frame
// read as clear.
Rows window(const LcdFrame& f, int x0, int y0, int w, int h) {
    Rows rows;
    for (int y = y0; y < y0 + h; ++y) {
        std::string row;
        for (int x = x0; x < x0 + w; ++x) {
            // The range test must come before the casts: column 256 would turn into column 0 and
            // read a real pixel.
            const bool on = x >= 0 && y >= 0 && x < 256 && y < 256 &&
                            lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
            row += on ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// Counts over the whole buffer, so a test that knows the size of its glyph also learns that
// nothing was drawn elsewhere.
int lit_count(const LcdFrame& f) {
    int n = 0;
    for (std::uint8_t b : f.bytes) n += __builtin_popcount(b);
    return n;
}

// Bounds are inclusive. The starting values are inverted, so the first lit pixel replaces all
// four, and an empty frame leaves right below left. The big-font test fills this type by position,
// so the order left, right, top, bottom matters.
struct Span {
    int left = 999, right = -1, top = 999, bottom = -1;
};

Span lit_span(const LcdFrame& f) {
    Span s;
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            if (!lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y))) continue;
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.top = std::min(s.top, y);
            s.bottom = std::max(s.bottom, y);
        }
    }
    return s;
}

// The small font holds five column bytes per glyph from code 32 on, with the top row in bit 7. The
// 'g', code 103, starts at byte 355, and its row 1 is mask 0x40. Columns past the stored ones read
// as blank, which covers the gap at the right of the 6-column cell.
bool small_bit(char ch, int col, int row) {
    if (col >= FONT_SMALL_BYTES) return false;
    return (font_small[(ch - 32) * 5 + col] & (0x80 >> row)) != 0;
}

// The normal font holds eight column bytes per glyph with the top row in bit 0, the reverse of the
// small font. Column 6 of '0', code 48, is byte 16 * 8 + 6 = 134.
bool normal_bit(int code, int col, int row) {
    return (font_normal[(code - 32) * 8 + col] & (1 << row)) != 0;
}

::testing::AssertionResult same_frame(const LcdFrame& expected, const LcdFrame& actual) {
    if (std::memcmp(expected.bytes, actual.bytes, sizeof actual.bytes) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "expected:\n"
           << test::frame_to_ascii(expected) << "actual:\n"
           << test::frame_to_ascii(actual) << test::frame_diff(expected, actual);
}

// A full frame makes cleared pixels visible, which an empty one would hide.
LcdFrame filled() {
    LcdFrame f{};
    lcd_fill(f, 0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1, PLOT_SET);
    return f;
}

// A fixed scatter of set pixels, so that a test can tell what a routine left alone.
LcdFrame speckled() {
    LcdFrame f{};
    // The cast keeps the low 8 bits: byte 0 is 0x5A and byte 1 is 0x5A ^ 0x25 = 0x7F. As 37 is
    // odd, the pattern repeats only after 256 bytes, so a shifted or misplaced write is unlikely
    // to go unnoticed.
    for (int i = 0; i < LCD_BYTES; ++i) f.bytes[i] = static_cast<std::uint8_t>(0x5A ^ (i * 37));
    return f;
}

// A literal picture, so that the small font is also checked against something other than its own
// table.
const Rows SMALL_A = {
    ".###.",  //
    "#...#",  //
    "#...#",  //
    "#####",  //
    "#...#",  //
    "#...#",  //
    "#...#",  //
};

TEST(TextSmall, GlyphRowsStartAtY) {
    LcdFrame f{};
    // Inversion starts at the character index given last; 100 lies past the end of the text, so
    // both letters are plain. The 'A' takes columns 10 to 14 and the 'g', one 6-column cell
    // further, 16 to 20.
    text_small(f, 10, 10, "Ag", 100);
    EXPECT_EQ(window(f, 10, 10, 5, 7), SMALL_A);
    // The blank sixth column and the blank row above the glyphs are not drawn, nor is anything
    // outside rows 10 to 16 and columns 10 to 14 and 16 to 20.
    const Span s = lit_span(f);
    EXPECT_EQ(s.top, 10);
    EXPECT_EQ(s.bottom, 16);
    EXPECT_EQ(s.left, 10);
    EXPECT_LE(s.right, 20);
    for (int col : {15, 21}) EXPECT_EQ(window(f, col, 0, 1, 64), Rows(64, ".")) << col;
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 5; ++c) {
            // Row 0 of the font cell is the blank row above y, so screen row 10 shows font row 1.
            EXPECT_EQ(
                lcd_test(f, static_cast<std::uint8_t>(16 + c), static_cast<std::uint8_t>(10 + r)),
                small_bit('g', c, r + 1))
                << "g at " << c << "," << r;
        }
    }
}

// Inversion sets the background of the whole 6 x 8 cell, one row above y included, and leaves
// the glyph's own pixels alone.
TEST(TextSmall, InvertFromIndex) {
    LcdFrame f{};
    // Index 1 is the 'g': it and whatever follows are inverted, while the 'A' before it stays
    // plain.
    text_small(f, 10, 10, "Ag", 1);
    EXPECT_EQ(window(f, 10, 10, 5, 7), SMALL_A);
    // The row above the 'A' stays clear, as only inverted cells reach up to y - 1.
    EXPECT_EQ(window(f, 10, 9, 6, 1), Rows{"......"});
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(
                lcd_test(f, static_cast<std::uint8_t>(16 + c), static_cast<std::uint8_t>(9 + r)),
                !small_bit('g', c, r))
                << "cell of g at " << c << "," << r;
        }
    }
    // The inverted cell covers columns 16 to 21 and rows 9 to 16, one column and one row more than
    // the plain glyph.
    const Span s = lit_span(f);
    EXPECT_EQ(s.top, 9);
    EXPECT_EQ(s.bottom, 16);
    EXPECT_EQ(s.right, 21);

    LcdFrame plain{};
    text_small(plain, 10, 10, "Ag", 100);
    LcdFrame two{};
    text_small(two, 10, 10, "Ag", 2);  // the index after the last character: nothing inverted
    EXPECT_TRUE(same_frame(plain, two));
}

TEST(TextSmall, CellAboveTopRowIsClipped) {
    LcdFrame f{};
    text_small(f, 0, 0, " ", 0);
    // Row 255 of the cell is off the frame; rows 0 to 6 remain and nothing wraps to the bottom.
    EXPECT_EQ(window(f, 0, 0, 7, 8), Rows({"######.", "######.", "######.", "######.", "######.",
                                           "######.", "######.", "......."}));
    // 6 columns by the 7 rows left on the frame; a row that wrapped to the bottom would add 6.
    EXPECT_EQ(lit_count(f), 42);
}

// Has 30 set pixels, a number the counts in the tests below rely on. The last row and the last
// column are blank.
const Rows NORMAL_A = {
    "..###...",  //
    ".##.##..",  //
    "##...##.",  //
    "##...##.",  //
    "#######.",  //
    "##...##.",  //
    "##...##.",  //
    "........",  //
};

// Repeats each row once and leaves the width alone, as double-height text is 8 columns by 16 rows.
Rows doubled(const Rows& rows) {
    Rows out;
    for (const auto& r : rows) {
        out.push_back(r);
        out.push_back(r);
    }
    return out;
}

// Takes its argument by value, so the caller's picture stays as it was.
Rows swapped(Rows rows) {
    for (auto& r : rows) {
        for (char& ch : r) ch = ch == '#' ? '.' : '#';
    }
    return rows;
}

TEST(TextNormal, InvertedCellIsWrittenWhole) {
    LcdFrame f = filled();
    // Clears the cell inside a full frame. The background must then be set by the routine itself,
    // and the pixel planted on the next line must be cleared by it, so both kinds of write are
    // seen.
    lcd_fill(f, 10, 10, 17, 17, PLOT_CLEAR);
    lcd_plot(f, 12, 10, PLOT_SET);  // under a glyph pixel, so it must be cleared
    text_normal(f, 10, 10, "A", 0, 1, 1);
    // The window starts one pixel outside the cell on each side, so the outer ring shows that the
    // surroundings stay lit.
    EXPECT_EQ(window(f, 9, 9, 10, 10), Rows({
                                           "##########",  //
                                           "###...####",  //
                                           "##..#..###",  //
                                           "#..###..##",  //
                                           "#..###..##",  //
                                           "#.......##",  //
                                           "#..###..##",  //
                                           "#..###..##",  //
                                           "##########",  //
                                           "##########",  //
                                       }));
    // Only the 30 glyph pixels are dark in the whole frame.
    EXPECT_EQ(lit_count(f), LCD_BYTES * 8 - 30);
}

TEST(TextNormal, PlainGlyphLeavesBackground) {
    LcdFrame f = speckled();
    const LcdFrame before = f;
    text_normal(f, 30, 20, "A", 0, 1, 0);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const auto x = static_cast<std::uint8_t>(30 + c);
            const auto y = static_cast<std::uint8_t>(20 + r);
            // A plain glyph only adds pixels: each one afterwards is set if the glyph sets it or
            // if it was set before.
            const bool expected = NORMAL_A[r][c] == '#' || lcd_test(before, x, y);
            EXPECT_EQ(lcd_test(f, x, y), expected) << c << "," << r;
        }
    }
}

TEST(TextNormal, DoubleHeightSetsOrCuts) {
    struct Case {
        std::uint8_t mode;
        bool start_filled;
        Rows glyph;  // the 8 x 16 cell afterwards
    };
    // Setting is tried on an empty frame and clearing on a full one, since either would leave no
    // trace on the other.
    const Case cases[] = {
        {PLOT_SET, false, doubled(NORMAL_A)},
        {PLOT_CLEAR, true, swapped(doubled(NORMAL_A))},
    };
    for (const Case& c : cases) {
        LcdFrame f = c.start_filled ? filled() : LcdFrame{};
        text_normal(f, 20, 10, "A", 1, c.mode, 0);
        EXPECT_EQ(window(f, 20, 10, 8, 16), c.glyph) << int(c.mode);
        // Nothing outside the cell changes.
        const int glyph_pixels = 2 * 30;
        // Doubling the rows makes 60 pixels of the 30, and the count over the whole frame shows
        // that no others changed.
        EXPECT_EQ(lit_count(f), c.start_filled ? LCD_BYTES * 8 - glyph_pixels : glyph_pixels);
    }
}

// Pen and pixel positions are 8-bit: a double-height glyph that starts at row 250 continues at
// row 0, and a text centred near the right end of the range enters from the left edge.
TEST(TextNormal, PositionsWrapAtEightBits) {
    LcdFrame f{};
    text_normal(f, 20, 250, "A", 1, 1, 0);
    const Rows tall = doubled(NORMAL_A);
    // The first 6 of the 16 rows fall on rows 250 to 255, off the frame, so row 0 shows the
    // seventh. The last lit glyph row, 6, is doubled onto screen rows 6 and 7.
    EXPECT_EQ(window(f, 20, 0, 8, 10), Rows(tall.begin() + 6, tall.end()));
    EXPECT_EQ(lit_span(f).bottom, 7);  // glyph row 7 is blank

    for (std::uint8_t height : {0, 1}) {
        LcdFrame g{};
        // Five characters of 8 columns are 40 wide, so the text starts at 238 - 20 = 218 and the
        // '0' at 250. Its columns 6 and 7 would be 256 and 257 and wrap to 0 and 1.
        text_normal_centered(g, 238, 20, "KV-20", height, 1, 0);
        const int rows = height == 1 ? 16 : 8;
        int expected = 0;
        for (int y = 0; y < rows; ++y) {
            const int glyph_row = height == 1 ? y / 2 : y;
            EXPECT_EQ(lcd_test(g, 0, static_cast<std::uint8_t>(20 + y)),
                      normal_bit('0', 6, glyph_row))
                << "row " << y;
            expected += normal_bit('0', 6, glyph_row);
            EXPECT_EQ(lcd_test(g, 1, static_cast<std::uint8_t>(20 + y)),
                      normal_bit('0', 7, glyph_row));
            expected += normal_bit('0', 7, glyph_row);
        }
        // Without this the test would also pass if both columns of the glyph were blank and
        // nothing was drawn.
        EXPECT_GT(expected, 0);
        EXPECT_EQ(lit_count(g), expected) << "only the last two columns may show";
    }
}

using Draw = std::function<void(LcdFrame&)>;

// Pairs of drawings that must leave identical frames, each over the same scatter of pixels.
TEST(Text, EquivalentDrawings) {
    // The label is printed on failure; a is the drawing under test and b the simpler one it must
    // equal. An empty b says that a must draw nothing at all.
    struct Case {
        const char* what;
        Draw a;
        Draw b;
    };
    // 31 spaces, then characters that show only if the text is not cut after 31: in the normal
    // font the 33rd character lands on the first one's column again.
    const char* overlong_spaces = "                               ZZZZZZZZZ";
    // 14 characters of 8 columns are 112 wide, and half of that taken from 57 leaves column 1.
    const std::string title14 = " MAX AIRSPEED ";
    // 40 characters, cut to 31 before centring: 31 * 8 / 2 = 124, and 134 - 124 = 10. Counting all
    // 40 would move the 'A' elsewhere.
    const std::string forty = "A" + std::string(39, ' ');
    // The centring cases take half the text's width from the centre. Three small characters are 18
    // wide, so 57 - 9 = 48; three normal ones are 24 wide, so 57 - 12 = 45.
    const Case cases[] = {
        {"double height ignores invert", [](LcdFrame& f) { text_normal(f, 3, 7, "Wq5", 1, 1, 1); },
         [](LcdFrame& f) { text_normal(f, 3, 7, "Wq5", 1, 1, 0); }},
        {"invert 100 is plain", [](LcdFrame& f) { text_normal(f, 3, 7, "Wq5", 0, 1, 100); },
         [](LcdFrame& f) { text_normal(f, 3, 7, "Wq5", 0, 1, 0); }},
        {"double height mode 2 draws nothing",
         [](LcdFrame& f) { text_normal(f, 3, 7, "Wq5", 1, 2, 0); }, [](LcdFrame&) {}},
        {"double height mode 255 draws nothing",
         [](LcdFrame& f) { text_normal(f, 3, 7, "Wq5", 1, 255, 1); }, [](LcdFrame&) {}},
        {"small ABC centred on 57 starts at 48",
         [](LcdFrame& f) { text_small_centered(f, 57, 30, "ABC", 1); },
         [](LcdFrame& f) { text_small(f, 48, 30, "ABC", 1); }},
        {"normal ABC centred on 57 starts at 45",
         [](LcdFrame& f) { text_normal_centered(f, 57, 30, "ABC", 0, 1, 1); },
         [](LcdFrame& f) { text_normal(f, 45, 30, "ABC", 0, 1, 1); }},
        {"double-height ABC centred on 57 starts at 45",
         [](LcdFrame& f) { text_normal_centered(f, 57, 30, "ABC", 1, 1, 0); },
         [](LcdFrame& f) { text_normal(f, 45, 30, "ABC", 1, 1, 0); }},
        {"14-character title centred on 57 starts at 1",
         [&](LcdFrame& f) { text_normal_centered(f, 57, 0, title14.c_str(), 0, 1, 1); },
         [&](LcdFrame& f) { text_normal(f, 1, 0, title14.c_str(), 0, 1, 1); }},
        {"normal text is cut after 31 characters",
         [&](LcdFrame& f) { text_normal(f, 0, 20, overlong_spaces, 0, 1, 0); }, [](LcdFrame&) {}},
        {"small text is cut after 31 characters",
         [&](LcdFrame& f) { text_small(f, 0, 20, overlong_spaces, 0); },
         [](LcdFrame& f) { text_small(f, 0, 20, "                               ", 0); }},
        {"centring counts the cut length",
         [&](LcdFrame& f) { text_normal_centered(f, 134, 20, forty.c_str(), 0, 1, 0); },
         [](LcdFrame& f) { text_normal(f, 10, 20, "A", 0, 1, 0); }},
        {"small: unknown codes advance a cell",
         [](LcdFrame& f) {
             // The literal is split because a hex escape takes in every hex digit after it, and
             // the 'A' would join \x80. Two unknown codes move the pen 12 columns, from 4 to 16,
             // and their cells are not inverted although inversion starts at index 0.
             text_small(f, 4, 4,
                        "\x01\x80"
                        "A\xff",
                        0);
         },
         [](LcdFrame& f) { text_small(f, 16, 4, "A", 0); }},
        {"normal: unknown codes advance a cell",
         [](LcdFrame& f) {
             // Code 0x1F lies just below the first glyph, 32. Two cells of 8 columns move the pen
             // from 4 to 20.
             text_normal(f, 4, 4,
                         "\x1f\x84"
                         "A\xff",
                         0, 1, 1);
         },
         [](LcdFrame& f) { text_normal(f, 20, 4, "A", 0, 1, 1); }},
        {"big: unknown codes advance a digit",
         [](LcdFrame& f) {
             // The big font has no 'A', so both codes count as unknown and advance 22 columns
             // each: 2 + 44 = 46. The split keeps the '7' out of the hex escape.
             text_big(f, 2, 0,
                      "A\x90"
                      "7");
         },
         [](LcdFrame& f) { text_big(f, 46, 0, "7"); }},
    };
    for (const Case& c : cases) {
        // Both sides start from the same scatter, so a difference in which pixels are cleared
        // shows as well as one in which are set.
        LcdFrame a = speckled();
        LcdFrame b = speckled();
        c.a(a);
        c.b(b);
        EXPECT_TRUE(same_frame(b, a)) << c.what;
    }
}

// A text whose terminator lies beyond the 31st character is read no further than that.
TEST(Text, OverlongTextIsNotReadPastItsCut) {
    struct Guarded {
        char text[TEXT_MAX_CHARS];  // no terminator
        char beyond[9];
    };
    Guarded g{};
    std::memset(g.text, ' ', sizeof g.text);
    // The 9 bytes are eight letters and the terminator, so a routine that reads too far draws
    // something visible and still stops inside the struct.
    std::memcpy(g.beyond, "ZZZZZZZZ", 9);
    LcdFrame f{};
    text_normal(f, 0, 0, g.text, 0, 1, 0);
    text_normal_centered(f, 0, 20, g.text, 1, 1, 0);
    // Inverted from index 0, so these spaces come out as solid cells. The other three calls draw
    // spaces that set nothing, which is why the frame must equal that of the small text alone.
    text_small(f, 0, 40, g.text, 0);
    text_big(f, 0, 0, g.text);
    LcdFrame spaces{};
    text_small(spaces, 0, 40, "                               ", 0);
    EXPECT_TRUE(same_frame(spaces, f));
}

TEST(TextBig, LeadingSpacesLeaveTheirCellsAlone) {
    LcdFrame f = speckled();
    const LcdFrame before = f;
    // Each space advances 22 columns, which puts the zero in columns 44 to 65.
    text_big(f, 0, 3, "  0");
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            const auto px = static_cast<std::uint8_t>(x);
            const auto py = static_cast<std::uint8_t>(y);
            bool glyph = false;
            if (x >= 44 && x <= 65 && y >= 3 && y <= 34) {
                const int r = y - 3;
                // The big font starts at code 45 with 88 bytes per glyph: four bands of 22 column
                // bytes, each byte 8 rows high with its top row in bit 0. For '0', column 0 and
                // row 9 are byte 3 * 88 + 22 = 286, bit 1.
                const int byte = ('0' - 45) * 88 + (r / 8) * 22 + (x - 44);
                glyph = (font_big[byte] & (1 << (r % 8))) != 0;
            }
            EXPECT_EQ(lcd_test(f, px, py), lcd_test(before, px, py) || glyph) << x << "," << y;
        }
    }
    // The zero lies inside its cell, rows 3 to 32.
    LcdFrame zero{};
    text_big(zero, 0, 3, "  0");
    const Span s = lit_span(zero);
    EXPECT_GE(s.left, 44);
    EXPECT_LE(s.right, 65);
    EXPECT_EQ(s.top, 3);
    EXPECT_LE(s.bottom, 32);
}

TEST(TextBig, BarsAndAdvances) {
    struct Case {
        const char* text;
        std::vector<Span> boxes;  // solid boxes, everything else clear, in cols 0..11
    };
    // Boxes are left, right, top, bottom on the screen, with the text drawn at y = 3. The plus is
    // the minus bar with an upright of columns 3 to 6 across it, so its two boxes overlap.
    const Case cases[] = {
        {"-", {{0, 10, 10, 13}}},
        {".", {{3, 6, 29, 32}}},
        {"+", {{0, 10, 10, 13}, {3, 6, 7, 16}}},
    };
    for (const Case& c : cases) {
        LcdFrame f{};
        text_big(f, 0, 3, c.text);
        for (int y = 0; y < LCD_HEIGHT; ++y) {
            for (int x = 0; x < LCD_WIDTH; ++x) {
                bool in_box = false;
                for (const Span& b : c.boxes) {
                    in_box |= x >= b.left && x <= b.right && y >= b.top && y <= b.bottom;
                }
                EXPECT_EQ(lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)),
                          in_box)
                    << c.text << " at " << x << "," << y;
            }
        }
    }

    // "1.5": the point in columns 25 to 28, rows 29 to 32, and the 5 from column 34.
    LcdFrame f{};
    // The '1' advances 22 columns and the point 12, so the '5' starts at column 34.
    text_big(f, 0, 3, "1.5");
    LcdFrame five{};
    text_big(five, 34, 3, "5");
    // Compares everything from column 34 rightwards with a lone '5' drawn there, which fixes the
    // combined advance without spelling out the digit's shape.
    EXPECT_EQ(window(f, 34, 0, 80, 64), window(five, 34, 0, 80, 64));
    Rows point(64, std::string(12, '.'));
    for (int y = 29; y <= 32; ++y) point[y] = "...####.....";
    // The window starts at the point's own cell, column 22, so its dots in columns 3 to 6 are
    // screen columns 25 to 28.
    EXPECT_EQ(window(f, 22, 0, 12, 64), point);
    EXPECT_EQ(lit_span(five).left, 35);  // the 5 itself starts one column into its cell
}

}  // namespace
}  // namespace kv20
