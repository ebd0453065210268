/*
 * Checks the icon bitmaps and the routine that draws them. icon_pixel decodes single pixels from
 * icon_table, and dark_pixels gathers them into a set, so pictures can be compared, mirrored and
 * searched as plain coordinates. The first tests draw into a fresh Instrument and compare its
 * frame with that decoding. The later ones look only at the table: how the pictures differ,
 * whether a pixel stands alone, and the shape of the ring and the marks inside it.
 */
#include "lcd/icons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "core/instrument.h"

namespace kv20 {
namespace {

constexpr int SIZE = 32;

// Reads the table by its documented layout, independently of how it was built.
bool icon_pixel(IconId icon, int x, int y) {
    // Four icons lie side by side in a 512-byte band, and each byte holds eight rows with the
    // topmost in bit 0. Icon 5 at (3,10) gives 512 + 128 + 32 + 3 = byte 675, bit 2.
    const int byte = (icon / 4) * 512 + (y / 8) * 128 + (icon % 4) * SIZE + x;
    return (icon_table[byte] >> (y % 8)) & 1;
}

using Pixels = std::set<std::pair<int, int>>;

Pixels dark_pixels(IconId icon) {
    Pixels p;
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x)
            if (icon_pixel(icon, x, y)) p.insert({x, y});
    return p;
}

// The dark pixels 8-connected to a start pixel.
Pixels connected(const Pixels& dark, std::pair<int, int> start) {
    // A flood fill with its own stack. A start pixel that isn't dark gives an empty set.
    Pixels found;
    std::vector<std::pair<int, int>> todo{start};
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        // This test also ends the search: pixels already found are dropped, and so are neighbours
        // beyond the edge such as (-1,0), because the dark set holds only coordinates from 0 to
        // 31.
        if (!dark.count({x, y}) || found.count({x, y})) continue;
        found.insert({x, y});
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) todo.push_back({x + dx, y + dy});
    }
    return found;
}

TEST(Icons, CopyReplacesWhatWasBeneathAtTheIconPlace) {
    struct Case {
        IconId icon;
        int top_row;
    };
    // ICON_QUERY sits eight rows higher than the rest, so one fixed top row for all icons would
    // fail here.
    const Case cases[] = {{ICON_LOG, 16},     {ICON_EXIT, 16},   {ICON_TOOLS, 16},
                          {ICON_QUERY, 8},    {ICON_SIGNAL, 16}, {ICON_NOTICE, 16},
                          {ICON_DISPLAY, 16}, {ICON_DIAL, 16}};
    for (const Case& c : cases) {
        // Over 0x00 an icon that erases too little would go unnoticed, and over 0xFF one that
        // darkens too little. 0x5A has a row pattern, so a change outside the icon shows up on
        // both light and dark rows.
        for (const std::uint8_t beneath : {0x00, 0xFF, 0x5A}) {
            Instrument in{};
            std::memset(in.frame.bytes, beneath, sizeof in.frame.bytes);
            lcd_icon(in, c.icon);
            int wrong = 0;
            for (int y = 0; y < LCD_HEIGHT; ++y) {
                for (int x = 0; x < LCD_WIDTH; ++x) {
                    const bool inside =
                        x >= 4 && x <= 35 && y >= c.top_row && y <= c.top_row + SIZE - 1;
                    // Outside the icon the fill must survive. With 0x5A, row 9 reads bit 1 and
                    // stays dark, while row 8 reads bit 0 and stays light.
                    const bool expected = inside ? icon_pixel(c.icon, x - 4, y - c.top_row)
                                                 : ((beneath >> (y % 8)) & 1) != 0;
                    const bool got = lcd_test(in.frame, static_cast<std::uint8_t>(x),
                                              static_cast<std::uint8_t>(y));
                    // The counter moves only on a mismatch, so the first wrong pixel is described
                    // and the others are just counted.
                    if (got != expected && wrong++ == 0)
                        ADD_FAILURE()
                            << "icon " << int{c.icon} << " over 0x" << std::hex << int{beneath}
                            << std::dec << ": pixel (" << x << "," << y << ") is " << got;
                }
            }
            EXPECT_EQ(wrong, 0) << "icon " << int{c.icon};
        }
    }
}

TEST(Icons, NumbersAboveSevenDrawNothing) {
    for (const IconId icon : {8, 9, 100, 255}) {
        Instrument in{};
        std::memset(in.frame.bytes, 0x5A, sizeof in.frame.bytes);
        const LcdFrame before = in.frame;
        lcd_icon(in, icon);
        EXPECT_EQ(std::memcmp(before.bytes, in.frame.bytes, sizeof before.bytes), 0)
            << "icon " << int{icon};
    }
}

TEST(Icons, EightDistinctPicturesWithoutStrayPixels) {
    std::vector<Pixels> seen;
    for (IconId icon = 0; icon < ICON_COUNT; ++icon) {
        const Pixels dark = dark_pixels(icon);
        EXPECT_GT(dark.size(), 100u) << "icon " << int{icon} << " is nearly empty";
        // Comparing with the earlier icons only is enough to cover each pair once.
        for (const Pixels& other : seen) EXPECT_NE(dark, other) << "icon " << int{icon};
        seen.push_back(dark);
        // A lone dark pixel on this small screen reads as dirt, not as part of the picture.
        for (const auto& [x, y] : dark) {
            bool neighbour = false;
            // The pixel itself is left out, or it would count as its own neighbour. Positions off
            // the icon are simply not in the set.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    neighbour |= (dx != 0 || dy != 0) && dark.count({x + dx, y + dy}) != 0;
            EXPECT_TRUE(neighbour)
                << "icon " << int{icon} << " has a stray pixel at (" << x << "," << y << ")";
        }
    }
}

TEST(Icons, QuestionAndNoticeShareOneRing) {
    // The ring is the shape that holds the top middle pixel; the marks stand free inside it.
    const Pixels query = dark_pixels(ICON_QUERY);
    const Pixels notice = dark_pixels(ICON_NOTICE);
    const Pixels ring = connected(query, {15, 0});
    EXPECT_EQ(connected(notice, {15, 0}), ring);

    // The bounds start outside the icon, so an empty ring fails the checks below instead of
    // passing unseen.
    int left = SIZE, right = -1, top = SIZE, bottom = -1;
    for (const auto& [x, y] : ring) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 31);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 30);
    // The ring is 32 columns wide but 31 rows high, hence 31 - x and 30 - y: row 15 mirrors onto
    // itself, while column 15 mirrors onto column 16.
    for (const auto& [x, y] : ring) {
        EXPECT_TRUE(ring.count({31 - x, y})) << "not mirrored left to right at " << x << "," << y;
        EXPECT_TRUE(ring.count({x, 30 - y})) << "not mirrored top to bottom at " << x << "," << y;
    }

    for (const Pixels* icon : {&query, &notice}) {
        int mark = 0;
        for (const auto& [x, y] : *icon) {
            if (ring.count({x, y})) continue;
            ++mark;
            // A mark pixel is enclosed when the ring has pixels on its row to both sides and in
            // its column both above and below.
            bool left_wall = false, right_wall = false, above = false, below = false;
            for (const auto& [rx, ry] : ring) {
                left_wall |= ry == y && rx < x;
                right_wall |= ry == y && rx > x;
                above |= rx == x && ry < y;
                below |= rx == x && ry > y;
            }
            EXPECT_TRUE(left_wall && right_wall && above && below)
                << "mark pixel (" << x << "," << y << ") outside the ring";
        }
        EXPECT_GT(mark, 20) << "a ring without its mark";
    }
}

TEST(Icons, ExclamationStandsInTheMiddle) {
    const Pixels notice = dark_pixels(ICON_NOTICE);
    // The whole icon is compared, ring included. If the ring passes its own mirror check above, a
    // failure here points to the mark.
    for (const auto& [x, y] : notice)
        EXPECT_TRUE(notice.count({31 - x, y})) << "not mirrored at " << x << "," << y;
}

}  // namespace
}  // namespace kv20
