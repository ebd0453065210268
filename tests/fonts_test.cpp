#include "lcd/fonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kv20 {
namespace {

// A glyph as its rows of '#' and '.', read back from a table in that table's own byte and bit
// order, so the tests can state shapes and rules the way the art states them.
std::vector<std::string> small_rows(int code) {
    std::vector<std::string> rows(8, std::string(5, '.'));
    for (int c = 0; c < FONT_SMALL_BYTES; ++c) {
        const std::uint8_t column = font_small[(code - FONT_SMALL_FIRST) * FONT_SMALL_BYTES + c];
        for (int r = 0; r < 8; ++r) {
            if (column & (0x80 >> r)) rows[r][c] = '#';
        }
    }
    return rows;
}

std::vector<std::string> normal_rows(int code) {
    std::vector<std::string> rows(8, std::string(8, '.'));
    for (int c = 0; c < FONT_NORMAL_BYTES; ++c) {
        const std::uint8_t column = font_normal[(code - FONT_NORMAL_FIRST) * FONT_NORMAL_BYTES + c];
        for (int r = 0; r < 8; ++r) {
            if (column & (1 << r)) rows[r][c] = '#';
        }
    }
    return rows;
}

std::vector<std::string> big_rows(int code) {
    std::vector<std::string> rows(32, std::string(FONT_BIG_WIDTH, '.'));
    const int first = (code - FONT_BIG_FIRST) * FONT_BIG_BYTES;
    for (int p = 0; p < 4; ++p) {
        for (int c = 0; c < FONT_BIG_WIDTH; ++c) {
            const std::uint8_t column = font_big[first + p * FONT_BIG_WIDTH + c];
            for (int b = 0; b < 8; ++b) {
                if (column & (1 << b)) rows[p * 8 + b][c] = '#';
            }
        }
    }
    return rows;
}

struct Box {
    int top = 99, bottom = -1, left = 99, right = -1, pixels = 0;
};

Box ink_box(const std::vector<std::string>& rows) {
    Box b;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()); ++c) {
            if (rows[r][c] != '#') continue;
            ++b.pixels;
            b.top = std::min(b.top, r);
            b.bottom = std::max(b.bottom, r);
            b.left = std::min(b.left, c);
            b.right = std::max(b.right, c);
        }
    }
    return b;
}

int width_of_row(const std::string& row) {
    int n = 0;
    for (char ch : row) n += ch == '#';
    return n;
}

TEST(Fonts, TellingRows) {
    struct Case {
        const char* what;
        const std::uint8_t* first;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"small A", &font_small[('A' - 32) * 5], {0x3F, 0x48, 0x48, 0x48, 0x3F}},
        {"normal A",
         &font_normal[('A' - 32) * 8],
         {0x7C, 0x7E, 0x13, 0x11, 0x13, 0x7E, 0x7C, 0x00}},
        {"big 1, top page",
         &font_big[('1' - 45) * 88],
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x80, 0xC0, 0xE0, 0xF0,
          0xF8, 0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
            EXPECT_EQ(c.first[i], c.bytes[i]) << c.what << ", byte " << i;
        }
    }
}

TEST(Fonts, TableSizes) {
    EXPECT_EQ(font_small.size(), 480u);
    EXPECT_EQ(font_normal.size(), 800u);
    EXPECT_EQ(font_big.size(), 1144u);
}

TEST(Fonts, SmallGlyphsKeepTheirTopRowBlank) {
    for (std::size_t i = 0; i < font_small.size(); ++i) {
        EXPECT_EQ(font_small[i] & 0x80, 0) << "code " << 32 + i / 5 << ", column " << i % 5;
    }
}

// Every printable character has its own shape: a glyph left blank or pasted twice by mistake
// would show here. Only the two ohm signs of the small font are meant to be the same.
TEST(Fonts, EveryPrintableGlyphIsDrawnAndDistinct) {
    struct Case {
        const char* font;
        int first, last;
        std::vector<std::string> (*rows)(int);
    };
    const Case cases[] = {
        {"small", 33, 126, small_rows},
        {"normal", 33, 131, normal_rows},
        {"big", '0', '9', big_rows},
    };
    for (const Case& c : cases) {
        std::set<std::vector<std::string>> seen;
        for (int code = c.first; code <= c.last; ++code) {
            const auto rows = c.rows(code);
            EXPECT_GT(ink_box(rows).pixels, 0) << c.font << " code " << code;
            EXPECT_TRUE(seen.insert(rows).second) << c.font << " code " << code << " repeats";
        }
    }
    EXPECT_EQ(ink_box(small_rows(' ')).pixels, 0);
    EXPECT_EQ(ink_box(normal_rows(' ')).pixels, 0);
    EXPECT_EQ(small_rows('}'), small_rows(127));
}

// Capitals and digits stand in rows 0 to 6 and leave the eighth column blank, which is all the
// spacing the normal font has; descenders alone may use row 7.
TEST(Fonts, NormalCapitalsAndDigitsStayInTheirBox) {
    std::string codes = "0123456789";
    for (char ch = 'A'; ch <= 'Z'; ++ch) codes += ch;
    for (char ch : codes) {
        const Box b = ink_box(normal_rows(ch));
        EXPECT_EQ(b.top, 0) << ch;
        EXPECT_LE(b.bottom, 6) << ch;
        EXPECT_LE(b.right, 6) << ch;
    }
    for (char ch : std::string("gjpqy")) EXPECT_EQ(ink_box(normal_rows(ch)).bottom, 7) << ch;
}

TEST(Fonts, NormalKeyTriangles) {
    const auto up = normal_rows(123);
    const auto down = normal_rows(125);
    const Box b = ink_box(up);
    EXPECT_EQ(b.top, 2);
    EXPECT_EQ(b.bottom, 5);
    EXPECT_EQ(width_of_row(up[5]), 7);
    // Solid and widening downwards, then the same triangle upside down for the down key.
    for (int r = 2; r < 5; ++r) EXPECT_EQ(width_of_row(up[r + 1]), width_of_row(up[r]) + 2);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(down[r], up[7 - r]) << "row " << r;
}

TEST(Fonts, NormalSymbolsKeepTheirRows) {
    struct Case {
        int code;
        int top, bottom;
    };
    for (const Case c : {Case{124, 0, 3}, Case{127, 1, 2}, Case{126, 0, 6}}) {
        const Box b = ink_box(normal_rows(c.code));
        EXPECT_EQ(b.top, c.top) << c.code;
        EXPECT_EQ(b.bottom, c.bottom) << c.code;
    }
    // The knob's arrow is open on the right: the middle rows have nothing right of the centre.
    const auto knob = normal_rows(126);
    for (int r = 3; r <= 4; ++r) EXPECT_EQ(knob[r].substr(4), "....") << "row " << r;
}

// The four marker captions share the V in the upper left; VNO and VNE share the N beneath it.
TEST(Fonts, NormalMarkerCaptions) {
    const auto vs = normal_rows(128);
    for (int code = 128; code <= 131; ++code) {
        const auto rows = normal_rows(code);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(rows[r].substr(0, 3), vs[r].substr(0, 3)) << code;
        EXPECT_EQ(ink_box(rows).right, 6) << code;
    }
    EXPECT_EQ(vs[0].substr(0, 3), "#.#");
    EXPECT_EQ(vs[3].substr(0, 3), ".#.");
    const auto vno = normal_rows(130);
    const auto vne = normal_rows(131);
    for (int r = 4; r < 8; ++r) EXPECT_EQ(vno[r].substr(0, 3), vne[r].substr(0, 3)) << r;
}

// Digits stand in rows 0 to 29 and keep a blank column on the left and two on the right, so a
// figure never runs its digits together.
TEST(Fonts, BigDigitsStayInTheirBox) {
    for (char ch = '0'; ch <= '9'; ++ch) {
        const Box b = ink_box(big_rows(ch));
        EXPECT_EQ(b.top, 0) << ch;
        EXPECT_EQ(b.bottom, 29) << ch;
        EXPECT_GE(b.left, 1) << ch;
        EXPECT_LE(b.right, 19) << ch;
    }
}

// The strokes are solid and about six pixels thick: across the gaps between the bars of every
// digit the runs of set pixels are 5 to 7 wide (the 1 carries its flag through row 8), and the
// 8 has its two full uprights.
TEST(Fonts, BigDigitStrokesAreThick) {
    for (char ch = '0'; ch <= '9'; ++ch) {
        const auto rows = big_rows(ch);
        for (int r : {8, 20}) {
            if (ch == '1' && r == 8) continue;
            int run = 0;
            for (char px : rows[r] + ".") {
                if (px == '#') {
                    ++run;
                } else if (run > 0) {
                    EXPECT_GE(run, 5) << ch << " row " << r;
                    EXPECT_LE(run, 7) << ch << " row " << r;
                    run = 0;
                }
            }
        }
    }
    EXPECT_EQ(big_rows('8')[8], ".######.......######..");
}

}  // namespace
}  // namespace kv20
