/*
 * Runs the drawing widgets on a zeroed Instrument and compares the resulting frame with one built
 * by hand from the text, line and plot routines. Highlights are checked differently: the widget's
 * plain drawing serves as the reference, and the pixels in a given box must be its opposite.
 * Expected positions are written out as numbers, based on text cells eight pixels wide and rows
 * eight pixels high. The remaining tests compare plain values: the scroll position, unit names,
 * bounded appending and the padding of the word tables.
 */
#include "lcd/widgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "core/instrument.h"
#include "lcd/text.h"
#include "lcd/words.h"
#include "support/frame_dump.h"

namespace kv20 {
namespace {

bool pixel(const LcdFrame& f, int x, int y) {
    return lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
}

// Guards the highlight checks: measured against a blank reference, a solid bar with no lettering
// in it would count as a correct inversion.
bool empty(const LcdFrame& f) {
    for (std::uint8_t b : f.bytes)
        if (b != 0) return false;
    return true;
}

::testing::AssertionResult same_frame(const LcdFrame& expected, const LcdFrame& actual) {
    // A bytewise comparison is enough here because bytes is an array inside the frame, so sizeof
    // gives the whole picture and not the size of a pointer.
    if (std::memcmp(expected.bytes, actual.bytes, sizeof expected.bytes) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n"
                                         << test::frame_diff(expected, actual) << "got:\n"
                                         << test::frame_to_ascii(actual);
}

// Checks that inside the box every pixel is the opposite of the plain drawing (background set,
// glyph cut out) and outside it every pixel is as in the plain drawing.
::testing::AssertionResult inverted_only_in(const LcdFrame& plain, const LcdFrame& actual, int x0,
                                            int y0, int x1, int y1) {
    int wrong = 0;
    std::string where;
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            // Both ends of the box are inclusive. A box with x1 below x0, such as 1 to 0, contains
            // no pixel, so the whole frame must then equal the plain drawing.
            const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
            const bool expected = inside ? !pixel(plain, x, y) : pixel(plain, x, y);
            // The increment sits behind the && and runs only for a wrong pixel. All of them are
            // counted, but only the first ten are listed, which keeps the message readable.
            if (pixel(actual, x, y) != expected && wrong++ < 10)
                where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
        }
    }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " pixels wrong:" << where << "\n"
                                         << test::frame_to_ascii(actual);
}

TEST(Widgets, TitleCentredBetweenRules) {
    struct Case {
        const char* text;
        int text_left, left_rule_end, right_rule_start;
    };
    // The text starts at 57 - 4 * length: " MAIN MENU " has 11 characters, so 57 - 44 = 13, and
    // its cells end at column 100. The rules reach into the blank first and last cells, to 13 + 2
    // = 15 on the left and from 13 + 88 - 2 = 99 on the right.
    const Case cases[] = {
        {" MAIN MENU ", 13, 15, 99},
        {" MAX AIRSPEED ", 1, 3, 111},
        {" LOG ", 37, 39, 75},
    };
    for (const Case& c : cases) {
        Instrument in{};
        draw_title(in, c.text);
        LcdFrame expected{};
        text_normal(expected, static_cast<std::uint8_t>(c.text_left), 0, c.text, 0, PLOT_SET, 0);
        lcd_line(expected, 0, 4, c.left_rule_end, 4, PLOT_SET);
        lcd_line(expected, c.right_rule_start, 4, LCD_WIDTH - 1, 4, PLOT_SET);
        EXPECT_TRUE(same_frame(expected, in.frame)) << c.text;
    }
}

// A title wider than the band: the left rule ends below zero and stops there instead of wrapping
// round through the title; only its first point, column 0, is left.
TEST(Widgets, LongTitleIsNotStruckThrough) {
    for (const char* text : {" FIFTEEN CHARS ", " SIXTEEN  CHARS "}) {
        Instrument in{};
        draw_title(in, text);
        const auto n = static_cast<int>(std::strlen(text));
        LcdFrame expected{};
        // The start is negative, -3 for 15 characters and -7 for 16, and the cast turns it into
        // 253 or 249. The frames match only if the widget's text lands where that wrapped column
        // puts it.
        text_normal(expected, static_cast<std::uint8_t>(57 - 4 * n), 0, text, 0, PLOT_SET, 0);
        lcd_plot(expected, 0, 4, PLOT_SET);
        EXPECT_TRUE(same_frame(expected, in.frame)) << text;
    }
}

TEST(Widgets, RowsStayOutOfTheTitleBand) {
    struct Case {
        int x, y, invert;
        bool drawn;
    };
    // Row y 7 is the last one refused and 8 the first one drawn, whether or not the row is
    // inverted. The invert value 100 shows that the argument need not be 0 or 1: the result must
    // equal text_normal given the same value.
    const Case cases[] = {
        {0, 0, 0, false}, {0, 7, 1, false}, {0, 8, 0, true}, {16, 8, 1, true}, {8, 56, 100, true}};
    for (const Case& c : cases) {
        Instrument in{};
        draw_row(in, static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y), "FLIGHT LOG",
                 static_cast<std::uint8_t>(c.invert));
        LcdFrame expected{};
        if (c.drawn)
            text_normal(expected, static_cast<std::uint8_t>(c.x), static_cast<std::uint8_t>(c.y),
                        "FLIGHT LOG", 0, PLOT_SET, static_cast<std::uint8_t>(c.invert));
        EXPECT_TRUE(same_frame(expected, in.frame)) << "y " << c.y;
    }
}

TEST(Widgets, ScrollTopKeepsTheCursorInTheWindow) {
    struct Case {
        int cursor, top;
    };
    // The window holds seven rows, so the top stays 0 up to cursor 6 and is cursor - 6 after that.
    // The largest byte value gives 255 - 6 = 249.
    for (const Case c : {Case{0, 0}, {6, 0}, {7, 1}, {9, 3}, {255, 249}}) {
        Instrument in{};
        in.cursor = static_cast<std::uint8_t>(c.cursor);
        EXPECT_EQ(scroll_top(in), c.top) << "cursor " << c.cursor;
    }
}

// The label's 11 characters fill columns 0 to 87, which puts the two-character value in columns 88
// to 103. The numbers in the setting row tests depend on these lengths.
constexpr const char* LABEL = "LOW ALARM: ";
constexpr const char* VALUE = "ON";

// Draws a single setting row into a fresh frame. The row is a screen row, not an item number; the
// two agree only while scroll_top is 0, that is for a cursor of 6 or less.
LcdFrame setting_row_frame(int cursor, int editing, int row) {
    Instrument in{};
    in.cursor = static_cast<std::uint8_t>(cursor);
    in.editing = static_cast<std::uint8_t>(editing);
    setting_row(in, static_cast<std::uint8_t>(row), LABEL, VALUE);
    return in.frame;
}

TEST(Widgets, SettingRowPlainPutsTheValueAfterTheLabel) {
    // The cursor is on item 2 and row 3 is drawn, so the row carries no highlight. Its y is 8 * 3
    // + 8 = 32, since row 0 starts below the title band.
    const LcdFrame plain = setting_row_frame(2, 0, 3);
    LcdFrame expected{};
    text_normal(expected, 0, 32, LABEL, 0, PLOT_SET, 0);
    text_normal(expected, 88, 32, VALUE, 0, PLOT_SET, 0);
    EXPECT_FALSE(empty(plain));
    EXPECT_TRUE(same_frame(expected, plain));
}

TEST(Widgets, SettingRowHighlight) {
    const LcdFrame plain = setting_row_frame(2, 0, 3);
    struct Case {
        int cursor, editing;
        int inverted_left, inverted_right;  // an empty range when nothing is inverted
    };
    // The last case matters as much as the first two: the editing flag is set, but for another
    // row, and this one must stay plain.
    const Case cases[] = {
        {3, 0, 0, 103},   // selected: label and value one bar
        {3, 1, 88, 103},  // being edited: only the value
        {2, 0, 1, 0},     // another row selected
        {2, 1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(inverted_only_in(plain, setting_row_frame(c.cursor, c.editing, 3),
                                     c.inverted_left, 32, c.inverted_right, 39))
            << "cursor " << c.cursor << " editing " << c.editing;
    }
}

TEST(Widgets, SettingRowsScrollAwayAboveTheWindow) {
    // With the cursor on item 9 the window shows items 3 to 9; a screen draws item i in row
    // i - scroll_top, so items 0 to 2 land in rows 253 to 255.
    Instrument probe{};
    probe.cursor = 9;
    const std::uint8_t top = scroll_top(probe);
    ASSERT_EQ(top, 3);
    for (int item = 0; item <= 9; ++item) {
        const auto row = static_cast<std::uint8_t>(item - top);
        const LcdFrame drawn = setting_row_frame(9, 0, row);
        LcdFrame expected{};
        // Items above the window must leave the frame blank. Item 2 is the sharpest case: its row
        // is 255, and 8 * 255 + 8 = 2048 is 0 in eight bits, which is the y of the title band.
        if (item >= 3) {
            const auto y = static_cast<std::uint8_t>(8 * row + 8);
            const std::uint8_t invert = item == 9 ? 1 : 0;
            text_normal(expected, 0, y, LABEL, 0, PLOT_SET, invert);
            text_normal(expected, 88, y, VALUE, 0, PLOT_SET, invert);
        }
        // The braces convert the row to int, because a std::uint8_t would be streamed as a
        // character.
        EXPECT_TRUE(same_frame(expected, drawn)) << "item " << item << " in row " << int{row};
    }
}

TEST(Widgets, ScrollBarThumbs) {
    struct Case {
        int position, count, top, bottom;  // bottom -1: no thumb
    };
    // The last position ends on row 63, the end of the track. Six positions do not divide the
    // track evenly: the tops step by 9 except from position 3 to 4, where they go from 35 to 45.
    const Case cases[] = {
        {0, 4, 8, 22},
        {1, 4, 22, 36},
        {2, 4, 36, 50},
        {3, 4, 50, 63},
        {0, 6, 8, 17},
        {1, 6, 17, 26},
        {2, 6, 26, 35},
        {3, 6, 35, 44},
        {4, 6, 45, 54},
        {5, 6, 54, 63},
        {0, 1, 8, 63},
        // A count of zero has no thumb, and must not divide by it.
        {0, 0, 0, -1},
        {3, 0, 0, -1},
    };
    for (const Case& c : cases) {
        Instrument in{};
        scroll_bar(in, static_cast<std::uint8_t>(c.position), static_cast<std::uint8_t>(c.count));
        LcdFrame expected{};
        // The track is expected in every case, also when the count is zero. The thumb is five
        // pixels wide, two on either side of the track's column 111.
        lcd_line(expected, 111, 8, 111, 63, PLOT_SET);
        for (int y = c.top; y <= c.bottom; ++y)
            for (int x = 109; x <= 113; ++x)
                lcd_plot(expected, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                         PLOT_SET);
        EXPECT_TRUE(same_frame(expected, in.frame))
            << "position " << c.position << " of " << c.count;
    }
}

TEST(Widgets, SoftKeyIsAnInvertedBarAtTheBottomLeft) {
    for (const char* text : {" ZERO ", " RESET "}) {
        Instrument in{};
        soft_key_label(in, text);
        LcdFrame plain{};
        text_normal(plain, 0, 56, text, 0, PLOT_SET, 0);
        ASSERT_FALSE(empty(plain));
        // The bar is exactly as wide as the text, blanks included: " ZERO " has 6 characters and
        // ends at column 47, " RESET " has 7 and ends at 55.
        const int right = 8 * static_cast<int>(std::strlen(text)) - 1;
        EXPECT_TRUE(inverted_only_in(plain, in.frame, 0, 56, right, 63)) << text;
    }
}

// "*** DONE ***" stands in columns 9 to 104 of rows 8 to 15; selected, exactly that box is
// inverted.
TEST(Widgets, DoneRowUnderTheTitle) {
    LcdFrame plain{};
    text_normal(plain, 9, 8, "*** DONE ***", TEXT_NORMAL_HEIGHT, PLOT_SET, TEXT_PLAIN);
    Instrument in{};
    done_row(in, false);
    EXPECT_TRUE(same_frame(plain, in.frame));
    // The same instrument is used twice, so the frame is cleared to keep the first drawing out of
    // the second check.
    lcd_clear(in.frame);
    done_row(in, true);
    EXPECT_TRUE(inverted_only_in(plain, in.frame, 9, 8, 104, 15));
}

TEST(Widgets, UnitNameCountsUnitsAboveTwoAsMph) {
    // The value 3 is the first past the named units and 255 the largest a byte can hold; both fall
    // back to the name of unit 0.
    const std::pair<int, const char*> cases[] = {{0, "mph"}, {1, "km/h"},  {2, "knots"},
                                                 {3, "mph"}, {100, "mph"}, {255, "mph"}};
    for (auto [unit, name] : cases) {
        EXPECT_STREQ(unit_name(static_cast<std::uint8_t>(unit)), name) << unit;
    }
}

TEST(Widgets, AppendUnitNameStaysInsideTheBuffer) {
    struct Case {
        int unit;
        std::size_t size;
        const char* expected;
    };
    // The size counts the terminating zero. "85 km/h" takes 7 characters and the zero, so 8 is
    // just enough, while 6 leaves room for "85 km". With 3 even the text already there is
    // shortened, from "85 " to "85".
    const Case cases[] = {
        {1, 16, "85 km/h"},  {0, 16, "85 mph"},
        {2, 16, "85 knots"}, {3, 16, "85 mph"},  // outside the table: mph, as everywhere else
        {255, 16, "85 mph"}, {1, 8, "85 km/h"},  // exactly enough room
        {1, 6, "85 km"},     {1, 4, "85 "},
        {1, 3, "85"},        {1, 1, ""},
    };
    for (const Case& c : cases) {
        Instrument in{};
        in.settings.asi_unit = static_cast<std::uint8_t>(c.unit);
        char buffer[16];
        // The filler makes a stray write visible, since zeros could hide an extra terminator. The
        // copy of 4 bytes then includes the zero that ends "85 ".
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, "85 ", 4);
        char before[16];
        std::memcpy(before, buffer, sizeof buffer);
        append_unit_name(in, buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << "unit " << c.unit << " size " << c.size;
        EXPECT_EQ(std::memcmp(buffer + c.size, before + c.size, sizeof buffer - c.size), 0)
            << "wrote past " << c.size << " bytes";
    }
    // With a size of 0 there is no room even for a terminator, so nothing may be written.
    Instrument in{};
    char untouched[4] = {'8', '5', ' ', '\0'};
    append_unit_name(in, untouched, 0);
    EXPECT_STREQ(untouched, "85 ");
}

TEST(Widgets, WordTablesFillTheirSlotsWithZeros) {
    struct Case {
        const char* slot;
        int width;
        const char* text;
    };
    const Case cases[] = {
        {unit_names[0], UNIT_NAME_SLOT, "mph"},      {unit_names[1], UNIT_NAME_SLOT, "km/h"},
        {unit_names[2], UNIT_NAME_SLOT, "knots"},    {filter_names[0], FILTER_NAME_SLOT, "NONE"},
        {filter_names[1], FILTER_NAME_SLOT, "FAST"}, {filter_names[2], FILTER_NAME_SLOT, "SLOW"},
        {off_on_names[0], OFF_ON_SLOT, "OFF"},       {off_on_names[1], OFF_ON_SLOT, "ON"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.slot, c.text);
        // Starts at the terminator itself and runs to the end of the slot, so a leftover character
        // behind a short word is found too.
        for (int i = static_cast<int>(std::strlen(c.text)); i < c.width; ++i)
            EXPECT_EQ(c.slot[i], '\0') << c.text << " byte " << i;
    }
}

}  // namespace
}  // namespace kv20
