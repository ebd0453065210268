/*
 * Checks the drawing primitives of the LCD frame: single pixels, lines, rectangles and fills, in
 * set, clear and toggle modes. Most tests draw into an empty frame and compare the whole set of
 * lit pixels with an expected set, so a stray pixel fails as surely as a missing one. Long lines
 * are compared with a plain stepwise walk kept here as a reference. Toggle mode serves to show how
 * often a pixel was plotted, since an even number of plots leaves no trace.
 */
#include "lcd/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace kv20 {
namespace {

using Points = std::set<std::pair<int, int>>;

Points lit(const LcdFrame& f) {
    Points p;
    for (int y = 0; y < LCD_HEIGHT; ++y)
        for (int x = 0; x < LCD_WIDTH; ++x)
            if (lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)))
                p.insert({x, y});
    return p;
}

TEST(Frame, PixelAddresses) {
    struct Case {
        int x, y, byte, bit;
    };
    // Each byte holds eight rows of one column, lowest bit on top, and a page of eight rows takes
    // 114 bytes. So (5, 9) is in page 1: byte 114 + 5 = 119, bit 9 - 8 = 1.
    for (const Case c : {Case{0, 0, 0, 0}, Case{113, 63, 911, 7}, Case{5, 9, 119, 1}}) {
        LcdFrame f{};
        lcd_plot(f, static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y), PLOT_SET);
        for (int i = 0; i < LCD_BYTES; ++i) {
            EXPECT_EQ(f.bytes[i], i == c.byte ? 1 << c.bit : 0) << c.x << "," << c.y;
        }
    }
}

TEST(Frame, ClipsOutsideAndIgnoresUnknownModes) {
    LcdFrame f{};
    // Column 114 and row 64 are the first ones outside the frame.
    lcd_plot(f, 114, 0, PLOT_SET);
    lcd_plot(f, 0, 64, PLOT_SET);
    lcd_plot(f, 255, 255, PLOT_SET);
    for (PlotMode m : {3, 4, 100, 255}) lcd_plot(f, 3, 3, m);
    EXPECT_TRUE(lit(f).empty());
    EXPECT_FALSE(lcd_test(f, 114, 0));
    lcd_plot(f, 3, 3, PLOT_TOGGLE);
    EXPECT_TRUE(lcd_test(f, 3, 3));
    lcd_plot(f, 3, 3, PLOT_TOGGLE);
    EXPECT_FALSE(lcd_test(f, 3, 3));
    lcd_plot(f, 3, 3, PLOT_SET);
    lcd_plot(f, 3, 3, PLOT_CLEAR);
    EXPECT_FALSE(lcd_test(f, 3, 3));
}

TEST(Frame, LineWalks) {
    struct Case {
        int x0, y0, x1, y1;
        Points expected;
    };
    // The slope 1/2 cases pin down the tie: the minor step is put off, so (0,0) to (2,1) passes
    // (1,0) while the reverse passes (1,1). A line and its reverse may therefore differ. In the
    // last case x wraps at 256, so 256 to 260 land on columns 0 to 4, while 250 to 255 are
    // clipped.
    const std::vector<Case> cases = {
        {7, 7, 7, 7, {{7, 7}}},
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 1}}},
        {2, 1, 0, 0, {{2, 1}, {1, 1}, {0, 0}}},
        {0, 0, 1, 4, {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {-2, 44, 2, 44, {{0, 44}, {1, 44}, {2, 44}}},
        {250, 10, 260, 10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}}},
    };
    for (const Case& c : cases) {
        LcdFrame f{};
        lcd_line(f, c.x0, c.y0, c.x1, c.y1, PLOT_SET);
        EXPECT_EQ(lit(f), c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
}

// A plain walk of every point, one step at a time, keeping the points inside -32768..32767: what
// lcd_line must draw, however it gets to the first of those points.
LcdFrame walked_point_by_point(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                               PlotMode mode) {
    LcdFrame f{};
    const std::int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const std::int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    const std::int64_t sx = x0 > x1 ? -1 : 1;
    const std::int64_t sy = y0 > y1 ? -1 : 1;
    const bool x_major = dx >= dy;
    const std::int64_t major = x_major ? dx : dy;
    const std::int64_t minor = x_major ? dy : dx;
    std::int64_t x = x0;
    std::int64_t y = y0;
    // Starting at 2 * minor - major and stepping only when the error is above zero gives the late
    // step on a tie. For (0,0) to (2,1) it starts at 0, so the first move is along x alone.
    std::int64_t err = 2 * minor - major;
    for (std::int64_t i = 0; i <= major; ++i) {
        // The range is tested on the full coordinate, before the cast keeps only its low eight
        // bits. Points 256 apart therefore fall on the same pixel.
        if (x >= -32768 && x <= 32767 && y >= -32768 && y <= 32767)
            lcd_plot(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), mode);
        // Decided before the error is updated, because both the update and the move below depend
        // on the old sign.
        const bool minor_step = err > 0;
        err += minor_step ? 2 * minor - 2 * major : 2 * minor;
        if (x_major) {
            x += sx;
            if (minor_step) y += sy;
        } else {
            y += sy;
            if (minor_step) x += sx;
        }
    }
    return f;
}

// Lines that start far outside the walk range enter it on the very point a step-by-step walk
// reaches, at every slope and in both directions. Toggling also tells how often each pixel was
// plotted.
TEST(Frame, LongLinesEnterTheWalkWhereAStepwiseWalkWould) {
    struct Case {
        std::int32_t x0, y0, x1, y1;
    };
    const Case cases[] = {
        {-100000, -37, 90000, 41000},
        {90000, 41000, -100000, -37},
        {-37, -100000, 41000, 90000},
        {41000, 90000, -37, -100000},
        {-150000, -50000, 60000, 20000},
        {60000, 20000, -150000, -50000},
        {-70000, 5, 70000, 5},
        {-99999, -99999, 99999, 99999},
        {-200000, 3, 10, 7},
        {3, -123456, 9, 123456},
    };
    for (const Case& c : cases) {
        for (const PlotMode mode : {PLOT_SET, PLOT_TOGGLE}) {
            LcdFrame f{};
            lcd_line(f, c.x0, c.y0, c.x1, c.y1, mode);
            const LcdFrame expected = walked_point_by_point(c.x0, c.y0, c.x1, c.y1, mode);
            EXPECT_TRUE(f == expected)
                << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1 << " mode " << int{mode};
            // Only set mode must leave ink. The level line from -70000 to 70000 covers 65536
            // points in range, which plots each column 256 times, so toggling rightly ends blank.
            if (mode == PLOT_SET) {
                EXPECT_FALSE(lit(f).empty()) << "the case must reach the frame";
            }
        }
    }
}

// End points at the limits of int32: no overflow, and the walk stays short.
TEST(Frame, LinesBetweenTheEndsOfInt32) {
    constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    Points diagonal, row5, column3;
    // Both coordinates stay equal modulo 256 along this line, so every pass folds onto the same
    // diagonal, cut off at the last row.
    for (int i = 0; i < LCD_HEIGHT; ++i) diagonal.insert({i, i});
    for (int x = 0; x < LCD_WIDTH; ++x) row5.insert({x, 5});
    for (int y = 0; y < LCD_HEIGHT; ++y) column3.insert({3, y});
    struct Case {
        std::int32_t x0, y0, x1, y1;
        Points expected;
    };
    const Case cases[] = {
        {lo, lo, hi, hi, diagonal}, {hi, hi, lo, lo, diagonal}, {lo, 5, hi, 5, row5},
        {hi, 5, lo, 5, row5},       {3, lo, 3, hi, column3},    {3, hi, 3, lo, column3},
    };
    for (const Case& c : cases) {
        LcdFrame f{};
        lcd_line(f, c.x0, c.y0, c.x1, c.y1, PLOT_SET);
        EXPECT_EQ(lit(f), c.expected) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
    }
    // From one corner of the int32 plane to the other: x = -1 - y, which never meets the frame.
    LcdFrame f{};
    // Modulo 256 the column is 255 minus the row. Rows 0 to 63 give columns 255 down to 192, all
    // right of the last column, 113.
    lcd_line(f, lo, hi, hi, lo, PLOT_SET);
    EXPECT_TRUE(lit(f).empty());
}

TEST(Frame, RectToggleLeavesCorners) {
    LcdFrame f{};
    lcd_rect(f, 2, 3, 10, 8, PLOT_TOGGLE);
    // Each corner belongs to two sides and is toggled twice, which clears it again. The sides keep
    // 7 pixels across and 4 down, 22 in all.
    for (auto [x, y] : {std::pair{2, 3}, {10, 3}, {2, 8}, {10, 8}})
        EXPECT_FALSE(lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)));
    EXPECT_TRUE(lcd_test(f, 5, 3));
    EXPECT_TRUE(lcd_test(f, 2, 5));
    EXPECT_EQ(lit(f).size(), 2u * 7 + 2u * 4);
}

TEST(Frame, FillClipsAndSkipsEmptyRange) {
    LcdFrame f{};
    // Both end columns and rows are included; column 114 is clipped, leaving 109 to 113.
    lcd_fill(f, 109, 8, 114, 22, PLOT_SET);
    Points expected;
    for (int x = 109; x <= 113; ++x)
        for (int y = 8; y <= 22; ++y) expected.insert({x, y});
    EXPECT_EQ(lit(f), expected);

    LcdFrame g{};
    // A right edge left of the left edge draws nothing, unlike rows, which may be given in
    // reverse.
    lcd_fill(g, 10, 5, 9, 5, PLOT_SET);
    EXPECT_TRUE(lit(g).empty());

    // Toggle inverts exactly the box; rows may come in either order.
    LcdFrame h{};
    lcd_plot(h, 4, 4, PLOT_SET);
    // The centre pixel was already set, so toggling the 3 by 3 box clears it and lights the other
    // eight.
    lcd_fill(h, 3, 6, 5, 4, PLOT_TOGGLE);
    Points box;
    for (int x = 3; x <= 5; ++x)
        for (int y = 4; y <= 6; ++y)
            if (!(x == 4 && y == 4)) box.insert({x, y});
    EXPECT_EQ(lit(h), box);
}

}  // namespace
}  // namespace kv20
