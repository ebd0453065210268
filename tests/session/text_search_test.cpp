// Finding a text on the LCD: drawn by the instrument's own text routines anywhere, in every font
// and way of drawing it, found; one pixel changed, not found; and what a failure reports.
#include "lcd_text/text_search.h"

#include <gtest/gtest.h>

#include <string>

#include "lcd/text.h"

namespace kv20::session {
namespace {

enum class Draw { small, small_inverted, normal, normal_inverted, tall, big };

struct Placed {
    Draw draw;
    int x;
    int y;
    const char* text;
};

LcdFrame drawn(const Placed& p) {
    LcdFrame f{};
    const auto x = static_cast<std::uint8_t>(p.x);
    const auto y = static_cast<std::uint8_t>(p.y);
    switch (p.draw) {
        case Draw::small:
            text_small(f, x, y, p.text, 100);
            break;
        case Draw::small_inverted:
            text_small(f, x, y, p.text, 0);
            break;
        case Draw::normal:
            text_normal(f, x, y, p.text, TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
            break;
        case Draw::normal_inverted:
            text_normal(f, x, y, p.text, TEXT_NORMAL_HEIGHT, 1, TEXT_INVERTED);
            break;
        case Draw::tall:
            text_normal(f, x, y, p.text, TEXT_DOUBLE_HEIGHT, 1, TEXT_PLAIN);
            break;
        case Draw::big:
            text_big(f, x, y, p.text);
            break;
    }
    return f;
}

const Placed PLACES[] = {
    {Draw::small, 12, 55, "ornivexaero.com"},
    {Draw::small, 0, 1, "1.06"},
    {Draw::small, 0, 57, "AT THE BOTTOM RIGHT"},  // 19 cells: the whole width
    {Draw::small_inverted, 30, 20, "SMALL"},
    {Draw::normal, 0, 0, "EXIT"},
    {Draw::normal, 106, 56, "X"},  // the last cell of the LCD
    {Draw::normal, 3, 17, "*** DONE ***"},
    {Draw::normal, 0, 40, "FLIGHT T/O: 40"},
    {Draw::normal_inverted, 9, 8, "*** DONE ***"},
    {Draw::normal_inverted, 0, 56, " RESET "},
    {Draw::tall, 57, 18, "MENU"},
    {Draw::tall, 68, 19, "mph"},
    {Draw::big, 0, 3, "120"},
    {Draw::big, 44, 3, "0"},
    {Draw::big, 10, 30, "1.5"},
    {Draw::big, 0, 0, "-42"},
};

TEST(TextSearch, FindsWhatTheTextRoutinesDrewWherevertheyDrewIt) {
    for (const Placed& p : PLACES) {
        const LcdFrame f = drawn(p);
        EXPECT_TRUE(lcd_shows_text(f, p.text)) << p.text << " at " << p.x << "," << p.y;
    }
}

// Every pixel of the text's cells counts: the glyph's and the blank ones around it.
TEST(TextSearch, OnePixelChangedInTheCellsAndTheTextIsGone) {
    for (const Placed& p : PLACES) {
        if (p.draw == Draw::big) continue;  // big cells are checked below, where they are known
        const LcdFrame f = drawn(p);
        const int width = (p.draw == Draw::small || p.draw == Draw::small_inverted ? 6 : 8) *
                          static_cast<int>(std::string(p.text).size());
        const int top = p.draw == Draw::small || p.draw == Draw::small_inverted ? p.y - 1 : p.y;
        const int height = p.draw == Draw::tall ? 16 : 8;
        // The corners of the cells and a pixel in the middle.
        const std::pair<int, int> pixels[] = {
            {p.x, top}, {p.x + width - 2, top + height - 1}, {p.x + width / 2, top + height / 2}};
        for (const auto& [x, y] : pixels) {
            if (x >= LCD_WIDTH || y >= LCD_HEIGHT) continue;
            LcdFrame changed = f;
            lcd_plot(changed, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                     PLOT_TOGGLE);
            EXPECT_FALSE(lcd_shows_text(changed, p.text))
                << p.text << " with (" << x << "," << y << ") toggled";
        }
    }
    LcdFrame f = drawn({Draw::big, 0, 3, "120"});
    lcd_plot(f, 30, 20, PLOT_TOGGLE);  // inside the 2
    EXPECT_FALSE(lcd_shows_text(f, "120"));
}

TEST(TextSearch, TheTextMustBeDrawnTheWayTheScreenDrewIt) {
    LcdFrame f = drawn({Draw::normal, 0, 0, "EXIT MENU"});
    EXPECT_TRUE(lcd_shows_text(f, "EXIT"));
    EXPECT_TRUE(lcd_shows_text(f, "T M"));  // the blank between is the font's blank cell
    EXPECT_FALSE(lcd_shows_text(f, "EXIT  MENU"));
    EXPECT_FALSE(lcd_shows_text(f, "exit"));
    EXPECT_FALSE(lcd_shows_text(f, "EXIT  MENU "));
    // Plain text is not inverted text, and something else drawn into a cell spoils it.
    text_normal(f, 0, 8, "EXIT", TEXT_NORMAL_HEIGHT, 1, TEXT_INVERTED);
    lcd_fill(f, 0, 0, 1, 7, PLOT_SET);
    EXPECT_FALSE(lcd_shows_text(f, "EXIT MENU"));
    EXPECT_TRUE(lcd_shows_text(f, "XIT MENU"));
    EXPECT_TRUE(lcd_shows_text(f, "EXIT"));  // the inverted one
    lcd_fill(f, 0, 8, 1, 15, PLOT_CLEAR);
    EXPECT_FALSE(lcd_shows_text(f, "EXIT"));
    // Letters one column too close are not the font's cells.
    LcdFrame squeezed{};
    text_normal(squeezed, 0, 0, "A", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    text_normal(squeezed, 7, 0, "B", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    EXPECT_FALSE(lcd_shows_text(squeezed, "AB"));
    EXPECT_FALSE(lcd_shows_text(LcdFrame{}, "A"));
    EXPECT_FALSE(lcd_shows_text(LcdFrame{}, ""));
}

// Selected is inverted: the highlighted row, the value being edited, a soft key's label.
TEST(TextSearch, SelectedTextIsInvertedTextAndItsPlaceIsFound) {
    for (const Placed& p : PLACES) {
        const LcdFrame f = drawn(p);
        const bool inverted = p.draw == Draw::small_inverted || p.draw == Draw::normal_inverted;
        EXPECT_EQ(lcd_shows_selected_text(f, p.text), inverted) << p.text;
        const auto found = find_text_on_lcd(f, p.text, TextLook::any);
        ASSERT_TRUE(found) << p.text;
        EXPECT_EQ(found->text, p.text);
        // The small font's cell has a blank row above the glyphs it draws from y.
        const bool small = p.draw == Draw::small || p.draw == Draw::small_inverted;
        EXPECT_EQ(found->x, p.x) << p.text;
        EXPECT_EQ(found->y, small ? p.y - 1 : p.y) << p.text;
        EXPECT_EQ(find_text_on_lcd(f, p.text, TextLook::inverted).has_value(), inverted);
    }
    // The "*** DONE ***" row shown and the one highlighted; the menu rows around a highlight.
    LcdFrame f{};
    text_normal(f, 9, 8, "*** DONE ***", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    text_normal(f, 0, 16, "VIEW LOG", TEXT_NORMAL_HEIGHT, 1, TEXT_INVERTED);
    text_normal(f, 0, 24, "ERASE LOG", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    EXPECT_TRUE(lcd_shows_text(f, "DONE"));
    EXPECT_FALSE(lcd_shows_selected_text(f, "DONE"));
    EXPECT_TRUE(lcd_shows_selected_text(f, "VIEW LOG"));
    EXPECT_TRUE(lcd_shows_selected_text(f, "VIEW"));
    EXPECT_FALSE(lcd_shows_selected_text(f, "ERASE"));
    EXPECT_FALSE(lcd_shows_selected_text(f, ""));
    const auto erase = find_text_on_lcd(f, "ERASE", TextLook::any);
    ASSERT_TRUE(erase);
    EXPECT_STREQ(erase->style, "normal");
    EXPECT_EQ(erase->y, 24);
}

TEST(TextSearch, AFailureToldWhatTheScreenShows) {
    LcdFrame f{};
    text_normal(f, 21, 0, "MAIN MENU", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    text_normal(f, 70, 18, "EXIT", TEXT_DOUBLE_HEIGHT, 1, TEXT_PLAIN);
    text_normal(f, 0, 56, " RESET ", TEXT_NORMAL_HEIGHT, 1, TEXT_INVERTED);
    text_big(f, 0, 20, " 90");
    text_small(f, 70, 50, "v1.06", 100);
    lcd_line(f, 0, 10, 113, 10, PLOT_SET);  // a rule is no text
    const auto shown = texts_on_lcd(f);
    ASSERT_EQ(shown.size(), 5u);
    const struct {
        const char* text;
        const char* style;
    } expected[] = {{"MAIN MENU", "normal"},
                    {"EXIT", "normal double height"},
                    {"90", "big"},
                    {"v1.06", "small"},
                    {"RESET", "normal inverted"}};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_STREQ(shown[i].style, expected[i].style);
    }
    EXPECT_EQ(describe_texts_on_lcd(f).substr(0, 38), "it shows \"MAIN MENU\" (normal at 21,0),");
    EXPECT_EQ(describe_texts_on_lcd(LcdFrame{}),
              "it shows no text in any of the instrument's fonts");
}

// A text at a place: drawn whole with its first cell's top-left there, and not a piece of a longer
// run of glyphs of its font (a blank beside it is no part of it).
TEST(TextSearch, APlacedTextIsWholeAtItsPlace) {
    const struct {
        Placed drawn;
        const char* text;
        int x;
        int y;
        TextLook look;
        const char* alone;   // the style found alone there, or null
        const char* within;  // the style found there as a piece too, or null
    } cases[] = {
        {{Draw::normal, 0, 8, "11: 00:00"}, "11: 00:00", 0, 8, TextLook::any, "normal", "normal"},
        {{Draw::normal, 0, 8, "11: 00:00"}, "1: 00:00", 8, 8, TextLook::any, nullptr, "normal"},
        {{Draw::normal, 8, 8, "1: 00:00"}, "1: 00:00", 8, 8, TextLook::any, "normal", "normal"},
        {{Draw::normal, 8, 8, "1: 00:00"}, "1: 00:0", 8, 8, TextLook::any, nullptr, "normal"},
        {{Draw::normal, 8, 8, "1: 00:00"}, "1: 00:00", 9, 8, TextLook::any, nullptr, nullptr},
        {{Draw::normal, 8, 8, "1: 00:00"}, "1: 00:00", 8, 7, TextLook::any, nullptr, nullptr},
        {{Draw::big, 0, 3, "175"}, "75", 22, 3, TextLook::any, nullptr, "big"},
        {{Draw::big, 0, 3, "175"}, "17", 0, 3, TextLook::any, nullptr, "big"},
        {{Draw::big, 22, 3, "75"}, "75", 22, 3, TextLook::any, "big", "big"},
        // The big font's narrow glyphs continue a run as the wide ones do.
        {{Draw::big, 0, 0, "-42"}, "42", 12, 0, TextLook::any, nullptr, "big"},
        {{Draw::big, 0, 0, "-42"}, "-42", 0, 0, TextLook::any, "big", "big"},
        {{Draw::normal, 0, 16, "VIEW LOG"}, "VIEW", 0, 16, TextLook::any, "normal", "normal"},
        {{Draw::normal, 0, 16, "VIEW LOG"}, "LOG", 40, 16, TextLook::any, "normal", "normal"},
        {{Draw::normal, 0, 16, "VIEW LOG"}, "VIEW LO", 0, 16, TextLook::any, nullptr, "normal"},
        {{Draw::normal, 0, 16, "VIEW LOG"},
         "VIEW LOG",
         0,
         16,
         TextLook::inverted,
         nullptr,
         nullptr},
        {{Draw::normal_inverted, 0, 56, " RESET "},
         "RESET",
         8,
         56,
         TextLook::inverted,
         "normal inverted",
         "normal inverted"},
        {{Draw::normal_inverted, 0, 56, " RESET "},
         "RESET",
         8,
         56,
         TextLook::any,
         "normal inverted",
         "normal inverted"},
        {{Draw::normal_inverted, 0, 56, " RESET "},
         "RESE",
         8,
         56,
         TextLook::inverted,
         nullptr,
         "normal inverted"},
        // The small font's cell starts a row above the glyphs drawn from y.
        {{Draw::small, 70, 50, "v1.06"}, "v1.06", 70, 49, TextLook::any, "small", "small"},
        {{Draw::small, 70, 50, "v1.06"}, "v1.06", 70, 50, TextLook::any, nullptr, nullptr},
        {{Draw::small, 70, 50, "v1.06"}, "1.06", 76, 49, TextLook::any, nullptr, "small"},
        {{Draw::tall, 57, 18, "MENU"},
         "MENU",
         57,
         18,
         TextLook::any,
         "normal double height",
         "normal double height"},
        {{Draw::normal, 106, 56, "X"}, "X", 106, 56, TextLook::any, "normal", "normal"},
        {{Draw::normal, 0, 0, "EXIT"}, "", 0, 0, TextLook::any, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const LcdFrame f = drawn(c.drawn);
        const std::string what = std::string(c.text) + " at " + std::to_string(c.x) + "," +
                                 std::to_string(c.y) + " in " + c.drawn.text;
        const auto alone = find_text_at(f, c.text, c.x, c.y, c.look);
        ASSERT_EQ(alone.has_value(), c.alone != nullptr) << what;
        if (alone) {
            EXPECT_STREQ(alone->style, c.alone) << what;
            EXPECT_EQ(alone->x, c.x) << what;
            EXPECT_EQ(alone->y, c.y) << what;
        }
        const auto within = find_text_at(f, c.text, c.x, c.y, c.look, TextEnds::within);
        ASSERT_EQ(within.has_value(), c.within != nullptr) << what;
        if (within) {
            EXPECT_STREQ(within->style, c.within) << what;
        }
    }
}

// What is drawn at a place: the runs whose cells hold that pixel, up to their last character.
TEST(TextSearch, TheTextsAtAPlace) {
    LcdFrame f{};
    text_normal(f, 21, 0, "MAIN MENU", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    text_normal(f, 0, 56, " RESET ", TEXT_NORMAL_HEIGHT, 1, TEXT_INVERTED);
    text_big(f, 0, 20, "175");
    const struct {
        int x;
        int y;
        const char* text;  // or null: nothing there
    } cases[] = {
        {21, 0, "MAIN MENU"}, {92, 7, "MAIN MENU"}, {93, 0, nullptr},  {20, 0, nullptr},
        {30, 8, nullptr},     {8, 56, "RESET"},     {47, 63, "RESET"}, {50, 60, nullptr},
        {2, 60, nullptr},     {22, 20, "175"},      {65, 51, "175"},   {66, 20, nullptr},
    };
    for (const auto& c : cases) {
        const auto there = texts_at(f, c.x, c.y);
        ASSERT_EQ(there.size(), c.text != nullptr ? 1u : 0u) << c.x << "," << c.y;
        if (c.text != nullptr) {
            EXPECT_EQ(there[0].text, c.text) << c.x << "," << c.y;
        }
    }
}

// The description kept for a frame is the frame's, and follows it when the LCD changes.
TEST(TextSearch, AKeptDescriptionFollowsTheFrame) {
    LcdFrame menu{};
    text_normal(menu, 21, 0, "MAIN MENU", TEXT_NORMAL_HEIGHT, 1, TEXT_PLAIN);
    LcdFrame exit{};
    text_normal(exit, 70, 18, "EXIT", TEXT_DOUBLE_HEIGHT, 1, TEXT_PLAIN);
    LcdDescription described;
    for (const LcdFrame* f : {&menu, &menu, &exit, &menu, &exit, &exit})
        EXPECT_EQ(described.of(*f), describe_texts_on_lcd(*f));
    EXPECT_EQ(described.of(LcdFrame{}), "it shows no text in any of the instrument's fonts");
}

}  // namespace
}  // namespace kv20::session
