// The scenario format: every verb as written, every kind of bad line with its line number, and
// what the parser accepts beyond the bare format.
#include "formats/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/sensor_reading.h"

namespace kv20::session {
namespace {

// Parses text that should hold exactly one step and hands that step back, so a test can check its
// fields in one expression. It uses EXPECT rather than ASSERT because a gtest ASSERT can stand
// only in a function returning void. The test therefore runs on after a failure, and the empty
// case returns a default Step, since front() on an empty vector is undefined.
Step only_step(const std::string& text) {
    const ParseResult r = parse_scenario(text);
    EXPECT_FALSE(r.error) << text << ": " << (r.error ? r.error->what : "");
    EXPECT_EQ(r.steps.size(), 1u) << text;
    return r.steps.empty() ? Step{} : r.steps.front();
}

// Checks that each verb's words land in the right fields of the Step. One variable s is reused, so
// a field is worth reading only for the verb that was parsed last.
TEST(ScenarioParse, EveryVerb) {
    Step s = only_step("0 on");
    EXPECT_EQ(s.verb, Verb::on);
    EXPECT_EQ(s.time, 0u);
    EXPECT_EQ(only_step("1.5 off").verb, Verb::off);

    // The words a file may use for keys, with the key event each must give. A key added to the
    // format needs a row here; the name goes into the failure message to tell the rows apart.
    const struct {
        const char* name;
        KeyEvent key;
    } keys[] = {
        {"push", KEY_PUSH}, {"cw", KEY_CW}, {"ccw", KEY_CCW}, {"f1", KEY_F1}, {"f2", KEY_F2}};
    for (const auto& k : keys) {
        s = only_step(std::string("2 key ") + k.name);
        EXPECT_EQ(s.verb, Verb::key);
        EXPECT_EQ(s.key, k.key) << k.name;
    }

    // The two switches have a verb each, and the on or off after the name goes into the step's on
    // field. One is tried on and the other off, so a parser that ignored the last word would fail.
    s = only_step("3 switch calibrate on");
    EXPECT_EQ(s.verb, Verb::switch_calibrate);
    EXPECT_TRUE(s.on);
    s = only_step("3 switch keyfast off");
    EXPECT_EQ(s.verb, Verb::switch_keyfast);
    EXPECT_FALSE(s.on);

    // 4096 is the top of the range: the error table below has 4097 refused as a bad sensor
    // reading.
    s = only_step("4 sensor 4096");
    EXPECT_EQ(s.verb, Verb::sensor);
    EXPECT_EQ(s.reading, 4096u);

    // An airspeed step keeps the speed and unit as written and also carries the sensor reading
    // worked out from them, so all three are checked.
    s = only_step("5 airspeed 100 mph");
    EXPECT_EQ(s.verb, Verb::airspeed);
    EXPECT_EQ(s.speed, 100u);
    EXPECT_EQ(s.unit, SpeedUnit::mph);
    // The filter settles one count low, so 667 shows 99 and 668 is the first to show 100.
    EXPECT_EQ(s.reading, 668u);
    // Standing still must give a reading of exactly 0; the extra count that makes up for the
    // filter settling low must not be added here.
    s = only_step("5 airspeed 0 kt");
    EXPECT_EQ(s.reading, 0u);
    // For knots and km/h the expected reading comes from sensor_reading_for instead of a fixed
    // number. What is tested is that the parser picks the conversion of the unit written; the mph
    // case above pins an actual value.
    s = only_step("5 airspeed 90 kt");
    EXPECT_EQ(s.unit, SpeedUnit::kt);
    EXPECT_EQ(s.reading, sensor_reading_for(90, UNIT_KNOTS).reading);
    s = only_step("5 airspeed 160 km/h");
    EXPECT_EQ(s.unit, SpeedUnit::kmh);
    EXPECT_EQ(s.reading, sensor_reading_for(160, UNIT_KMH).reading);

    s = only_step("6 expect-line FF 5 1 80 73 0 73");
    EXPECT_EQ(s.verb, Verb::expect_line);
    EXPECT_EQ(s.text(), "FF 5 1 80 73 0 73");
    EXPECT_TRUE(only_step("6 expect-lamp lit").on);
    EXPECT_FALSE(only_step("6 expect-lamp dark").on);
    s = only_step("7 expect-screen pictures/main.pbm");
    EXPECT_EQ(s.verb, Verb::expect_screen);
    EXPECT_EQ(s.text(), "pictures/main.pbm");
    s = only_step("8 screenshot out.png");
    EXPECT_EQ(s.verb, Verb::screenshot);
    EXPECT_EQ(s.text(), "out.png");
}

TEST(ScenarioParse, TimesCommentsAndLineNumbers) {
    const ParseResult r = parse_scenario(
        "# a lesson\n"
        "\n"
        "0 on   # switch on\n"
        "2.5 key push\n"
        "2.5 key cw\n"
        "3600 off\n");
    // ASSERT, because the loop below indexes four steps and would read past the end of a shorter
    // list.
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.steps.size(), 4u);
    // Step times are in milliseconds: 2.5 s in the file becomes 2500, and 3600 s becomes 3600000.
    const SimTime times[] = {0, 2500, 2500, 3600000};
    const int lines[] = {3, 4, 5, 6};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.steps[i].time, times[i]);
        EXPECT_EQ(r.steps[i].line, lines[i]);
    }
}

// Liberal only where it cannot change a meaning.
TEST(ScenarioParse, AcceptsHarmlessVariants) {
    // The byte order mark stands in a string literal of its own. A hex escape takes in all the hex
    // digits after it, so written together the 1 of "1 on" would become part of the last escape.
    const struct {
        const char* text;
        SimTime time;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "1 on",
         1000},                // byte order mark
        {"1 on\r\n", 1000},    // CRLF
        {"1\ton", 1000},       // tab as separator
        {"  1   on  ", 1000},  // runs of blanks
        {"2.50 on", 2500},     // trailing zeros after the tenths
        {"007 on", 7000},      // leading zeros
        {"0.0 on", 0},
    };
    for (const auto& c : cases) {
        const Step s = only_step(c.text);
        EXPECT_EQ(s.time, c.time) << c.text;
        EXPECT_EQ(s.verb, Verb::on) << c.text;
    }
    // The carriage return of a CRLF ending must be dropped from an argument that runs to the end
    // of the line too, or the expected text would hold a character that no one sees in the file.
    EXPECT_EQ(only_step("1 expect-line FF 5 1 80 0 0 0\r\n").text(), "FF 5 1 80 0 0 0");
}

TEST(ScenarioParse, EveryErrorNamesItsLine) {
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"0 on\n1 jump", 2, "unknown verb \"jump\""},
        {"0.15 on", 1, "not a multiple of 0.1"},
        {"0.05 on", 1, "not a multiple of 0.1"},
        {"2 on\n\n1 off", 3, "goes back"},
        {"+1 on", 1, "bad time"},
        {"-1 on", 1, "bad time"},
        {"1e3 on", 1, "bad time"},
        {".5 on", 1, "bad time"},
        {"5. on", 1, "bad time"},
        {"1.2.3 on", 1, "bad time"},
        {"0x10 on", 1, "bad time"},
        {"1000001 on", 1, "beyond the longest run"},
        {"99999999999999999999999 on", 1, "beyond the longest run"},
        {"5", 1, "needs a verb"},
        {"1 on now", 1, "too many arguments"},
        {"1 off 2", 1, "too many arguments"},
        {"1 key", 1, "lacks arguments"},
        {"1 key enter", 1, "unknown key \"enter\""},
        {"1 key push cw", 1, "too many arguments"},
        {"1 switch calibrate", 1, "lacks arguments"},
        {"1 switch heater on", 1, "unknown switch \"heater\""},
        {"1 switch keyfast yes", 1, "on or off"},
        {"1 sensor", 1, "lacks arguments"},
        {"1 sensor 4097", 1, "bad sensor reading"},
        {"1 sensor -1", 1, "bad sensor reading"},
        {"1 sensor 12.5", 1, "bad sensor reading"},
        {"1 sensor 1e3", 1, "bad sensor reading"},
        {"1 airspeed 100", 1, "lacks arguments"},
        {"1 airspeed fast mph", 1, "bad airspeed"},
        {"1 airspeed 100 m/s", 1, "unknown unit \"m/s\""},
        {"1 airspeed 100.5 mph", 1, "bad airspeed"},
        {"1 airspeed 5000 mph", 1, "beyond the sensor's full scale"},
        {"1 expect-line", 1, "needs the telemetry line"},
        {"1 expect-lamp", 1, "lacks arguments"},
        {"1 expect-lamp red", 1, "expect-lamp takes lit, dark or flashing, not \"red\""},
        {"1 expect-screen", 1, "needs a file name"},
        {"1 screenshot   # no name", 1, "needs a file name"},
        {"1 ON", 1, "unknown verb \"ON\""},
        {"1 sensor 500 over", 1, "over needs a time above 0 after it: write sensor N over S"},
        {"1 sensor 500 over 0", 1, "over needs a time above 0"},
        {"1 sensor 500 over 0.25", 1, "over time \"0.25\" is not a multiple of 0.1"},
        {"1 airspeed 90 mph over soon", 1, "bad over time \"soon\""},
        {"1 airspeed 90 over 5", 1, "lacks arguments"},
        {"1 expect-text", 1, "needs the text the LCD shows"},
        {"1 expect-text \xC3\xA9t\xC3\xA9", 1, "the LCD's fonts have no \\xc3"},
        {"1 expect-text ABCDEFGHIJKLMNOPQRST", 1, "20 characters, more than a line"},
        {"1 wait-text EXIT within 0", 1, "within needs a time above 0"},
        {"1 wait-text within 5", 1, "needs the text"},
        {"1 wait-screen a.pbm within x", 1, "bad within time \"x\""},
        {"1 expect-screen a.pbm 0 0 115 1", 1, "not inside the 114 x 64 LCD"},
        {"1 expect-screen a.pbm 100 60 14 5", 1, "not inside"},
        {"1 expect-screen a.pbm 0 0 0 4", 1, "not inside"},
        {"1 wait-screen within 5", 1, "needs a file name"},
        // A word that asks for a time, left without one, is not read as part of a text.
        {"1 wait-text EXIT within", 1, "within needs a time above 0 after it: write wait-text"},
        {"1 wait-text within", 1, "within needs a time above 0 after it"},
        {"1 wait-text EXIT within soon 60", 1, "bad within time \"soon\""},
        {"1 wait-text EXIT within -1", 1, "bad within time \"-1\""},
        {"1 wait-screen a.pbm within", 1, "within needs a time above 0 after it"},
        {"1 airspeed 90 mph over", 1, "over needs a time above 0 after it"},
        // The new verbs refuse what they cannot use.
        {"1 wait-lamp", 1, "wait-lamp lacks arguments"},
        {"1 wait-lamp blinking", 1,
         "wait-lamp takes lit, dark, flashing or steady-dark, not \"blinking\""},
        {"1 wait-lamp lit dark", 1, "too many arguments"},
        {"1 wait-lamp lit within", 1, "within needs a time above 0 after it"},
        {"1 wait-lamp flashing within 0", 1, "within needs a time above 0"},
        {"1 wait-lamp dark within -2", 1, "bad within time \"-2\""},
        {"1 expect-lamp flashing within 5", 1, "too many arguments"},
        {"1 expect-no-text", 1, "expect-no-text needs the text the LCD shows"},
        {"1 expect-selected   ", 1, "expect-selected needs the text the LCD shows"},
        {"1 wait-selected", 1, "wait-selected needs the text the LCD shows"},
        {"1 wait-selected within 5", 1, "wait-selected needs the text"},
        {"1 expect-no-text ABCDEFGHIJKLMNOPQRST", 1, "20 characters, more than a line"},
        {"1 expect-selected ABCDEFGHIJKLMNOPQRST", 1, "20 characters, more than a line"},
        {"1 wait-selected ABCDEFGHIJKLMNOPQRST within 5", 1, "20 characters, more than a line"},
        {"1 expect-selected caf\xC3\xA9", 1, "the LCD's fonts have no \\xc3"},
        {"1 wait-selected VIEW LOG within", 1, "within needs a time above 0 after it"},
        {"1 wait-selected VIEW LOG within 0", 1, "within needs a time above 0"},
        // A placed check names the top-left pixel of its text's first cell, on the LCD.
        {"1 expect-text-at", 1, "expect-text-at needs the place of the text before it"},
        {"1 expect-text-at 3", 1,
         "needs the place of the text before it: write "
         "expect-text-at X Y TEXT"},
        {"1 expect-text-at EXIT", 1, "expect-text-at: bad X \"EXIT\": a whole number"},
        {"1 expect-no-text-at 0 row EXIT", 1, "expect-no-text-at: bad Y \"row\""},
        {"1 expect-selected-at -1 8 EXIT", 1, "bad X \"-1\""},
        {"1 expect-text-at 2.5 8 EXIT", 1, "bad X \"2.5\""},
        {"1 expect-text-at 114 0 X", 1, "the place 114 0 is not on the 114 x 64 LCD"},
        {"1 wait-text-at 0 64 X", 1, "the place 0 64 is not on the 114 x 64 LCD"},
        {"1 wait-selected-at 99999999999999999999 0 X", 1,
         "the place 99999999999999999999 0 is not on the 114"},
        {"1 expect-text-at 0 8", 1,
         "expect-text-at needs the text the LCD shows, e.g. "
         "expect-text-at 0 8 EXIT"},
        {"1 expect-text-at 0 8    ", 1, "needs the text the LCD shows"},
        {"1 wait-text-at 0 8 within 5", 1, "wait-text-at needs the text"},
        {"1 wait-selected-at 0 8 EXIT within", 1,
         "within needs a time above 0 after it: write "
         "wait-selected-at X Y TEXT within S"},
        {"1 expect-text-at 0 8 ABCDEFGHIJKLMNOPQRST", 1, "20 characters, more than a line"},
        {"1 expect-text-at 0 8 caf\xC3\xA9", 1, "the LCD's fonts have no \\xc3"},
        // Dark over a time is watched forwards; steady dark is a wait's look back.
        {"1 expect-lamp dark over", 1, "over needs a time above 0 after it"},
        {"1 expect-lamp dark over 0", 1, "over needs a time above 0"},
        {"1 expect-lamp lit over 5", 1, "expect-lamp lit takes no over S"},
        {"1 expect-lamp flashing over 5", 1, "expect-lamp flashing takes no over S"},
        {"1 expect-lamp steady-dark", 1, "write expect-lamp dark over S"},
        {"1 wait-lamp steady-dark over 5", 1, "too many arguments"},
        {"1 wait-lamp dark for 5", 1, "too many arguments"},
        {"1 say hello\x07", 1, "say takes printable text; \\x07 is not"},
        {"1 say caf\xE9", 1, "\\xe9 is not"},
        // C1 controls, which a terminal may obey as it does ESC.
        {"1 say a\xC2\x9B"
         "2J",
         1, "say takes printable text; \\xc2\\x9b is not"},
        {"1 say a\xC2\x80", 1, "say takes printable text; \\xc2\\x80 is not"},
    };
    for (const auto& c : cases) {
        const ParseResult r = parse_scenario(c.text);
        // ASSERT, because the lines below dereference the error. It leaves the whole test, so the
        // rows after a scenario that wrongly parses are not tried; a wrong line or message lets
        // the loop go on.
        ASSERT_TRUE(r.error) << c.text;
        EXPECT_EQ(r.error->line, c.line) << c.text;
        // Looks for the fragment anywhere in the message, so the words around it may change
        // without touching the table.
        EXPECT_NE(r.error->what.find(c.says), std::string::npos)
            << c.text << " gave: " << r.error->what;
    }
}

// Covers text, picture, ramp, lamp and speech steps, with the defaults a step gets when its
// optional "within S" or "over S" is left out.
TEST(ScenarioParse, TheVerbsOfLessons) {
    Step s = only_step("1 expect-text EXIT");
    EXPECT_EQ(s.verb, Verb::expect_text);
    EXPECT_EQ(s.text(), "EXIT");
    // The text is the rest of the line after one blank: more blanks belong to it, and "\#" is a #.
    EXPECT_EQ(only_step("1 expect-text   *** DONE ***   ").text(), "  *** DONE ***");
    // The escaped # stays in the text while the bare one starts a comment, and the blank before
    // the comment is dropped as a trailing blank.
    EXPECT_EQ(only_step("1 expect-text A\\#1 # a comment").text(), "A#1");
    // Blanks inside the text are kept as written. Collapsing them, as expect-line does, would make
    // the check look for a different text from the one the file asks for.
    EXPECT_EQ(only_step("1 expect-text D  0.0").text(), "D  0.0");

    s = only_step("2 wait-text MAX AIRSPEED");
    EXPECT_EQ(s.verb, Verb::wait_text);
    EXPECT_EQ(s.text(), "MAX AIRSPEED");
    // With no "within S" written a wait gets 600 s, held in milliseconds.
    EXPECT_EQ(s.within, 600000u);
    s = only_step("2 wait-text FLIGHT T/O: 40 within 2.5");
    EXPECT_EQ(s.text(), "FLIGHT T/O: 40");
    EXPECT_EQ(s.within, 2500u);

    // Four whole numbers at the end are the rectangle, as x, y, width and height; the words before
    // them, blanks included, are the file name.
    s = only_step("3 expect-screen menu pic.pbm 8 16 40 9");
    EXPECT_EQ(s.verb, Verb::expect_screen);
    EXPECT_EQ(s.text(), "menu pic.pbm");
    EXPECT_EQ(s.region(), (Region{8, 16, 40, 9}));
    s = only_step("3 expect-screen 2024 5 6.pbm");  // numbers in a name are no rectangle
    EXPECT_EQ(s.text(), "2024 5 6.pbm");
    EXPECT_TRUE(s.region().whole());
    // The limit comes off the end of the line first. Only then are 0 0 114 8 the last four words
    // and can be read as the rectangle.
    s = only_step("4 wait-screen a.pbm 0 0 114 8 within 30");
    EXPECT_EQ(s.verb, Verb::wait_screen);
    EXPECT_EQ(s.region(), (Region{0, 0, 114, 8}));
    EXPECT_EQ(s.within, 30000u);
    s = only_step("4 wait-screen a.pbm");
    EXPECT_TRUE(s.region().whole());
    EXPECT_EQ(s.within, 600000u);

    s = only_step("5 airspeed 120 kt over 30");
    EXPECT_EQ(s.verb, Verb::airspeed);
    EXPECT_EQ(s.speed, 120u);
    EXPECT_EQ(s.over, 30000u);
    s = only_step("5 sensor 900 over 0.5");
    EXPECT_EQ(s.reading, 900u);
    EXPECT_EQ(s.over, 500u);
    // Without "over S" the field is 0. A file cannot write that value itself, since "over 0" is
    // refused, so 0 can stand for a step with no ramp.
    EXPECT_EQ(only_step("5 sensor 900").over, 0u);

    s = only_step("7 wait-lamp flashing within 5");
    EXPECT_EQ(s.verb, Verb::wait_lamp);
    EXPECT_EQ(s.lamp, LampState::flashing);
    EXPECT_EQ(s.within, 5000u);
    s = only_step("7 wait-lamp dark");
    EXPECT_EQ(s.lamp, LampState::dark);
    EXPECT_EQ(s.within, 600000u);
    s = only_step("7 expect-lamp flashing");
    EXPECT_EQ(s.verb, Verb::expect_lamp);
    EXPECT_EQ(s.lamp, LampState::flashing);
    // A flashing lamp leaves on false, just as a dark one does. Code that has to tell the two
    // apart must look at lamp, not on.
    EXPECT_FALSE(s.on);
    EXPECT_EQ(only_step("7 expect-lamp lit").lamp, LampState::lit);
    // Text verbs with the text and limit each must give. The expect verbs take no limit, so their
    // within field stays at its default. In "expect-selected  VIEW LOG " the first blank ends the
    // verb, the second belongs to the text, and the one at the end is dropped.
    const struct {
        const char* line;
        Verb verb;
        const char* text;
        SimTime within;
    } texts[] = {
        {"8 expect-no-text FLIGHT T/O", Verb::expect_no_text, "FLIGHT T/O", WAIT_WITHIN_MS},
        {"8 expect-selected  VIEW LOG ", Verb::expect_selected, " VIEW LOG", WAIT_WITHIN_MS},
        {"8 wait-selected *** DONE *** within 30", Verb::wait_selected, "*** DONE ***", 30000},
        {"8 wait-selected A\\#1", Verb::wait_selected, "A#1", WAIT_WITHIN_MS},
        // Only "within S" last on the line is the limit.
        {"8 wait-selected X within 5 within 9", Verb::wait_selected, "X within 5", 9000},
    };
    for (const auto& t : texts) {
        s = only_step(t.line);
        EXPECT_EQ(s.verb, t.verb) << t.line;
        EXPECT_EQ(s.text(), t.text) << t.line;
        EXPECT_EQ(s.within, t.within) << t.line;
        EXPECT_TRUE(s.is_check()) << t.line;
        EXPECT_FALSE(s.is_input()) << t.line;
    }
    // Waits are a kind of check: wait-selected passes is_check in the table above and is_wait
    // here, while expect-selected is a check but not a wait.
    EXPECT_TRUE(only_step("8 wait-lamp lit").is_wait());
    EXPECT_TRUE(only_step("8 wait-selected EXIT").is_wait());
    EXPECT_FALSE(only_step("8 expect-selected EXIT").is_wait());

    s = only_step("6 say Push the knob: \\#1 of 3   ");
    EXPECT_EQ(s.verb, Verb::say);
    EXPECT_EQ(s.text(), "Push the knob: #1 of 3");
    // A bare say is a valid step with an empty text, unlike the text checks, which refuse to go
    // without one.
    EXPECT_EQ(only_step("6 say").text(), "");
    // Speech is not bound to the LCD's fonts, so well-formed UTF-8 passes through unchanged, where
    // expect-text refuses an accented letter.
    EXPECT_EQ(only_step("6 say Gr\xC3\xBC\xC3\x9F Gott").text(), "Gr\xC3\xBC\xC3\x9F Gott");
}

// The placed text verbs: the place in the step's region (a pixel), the text as after a plain verb.
TEST(ScenarioParse, PlacedTextChecks) {
    // The corner cases are in the numbers: 113 63 is the last pixel of the 114 x 64 LCD and still
    // a valid place, and 007 is read as decimal 7.
    const struct {
        const char* line;
        Verb verb;
        int x;
        int y;
        const char* text;
        SimTime within;
    } cases[] = {
        {"8 expect-text-at 66 8 T00:00", Verb::expect_text_at, 66, 8, "T00:00", WAIT_WITHIN_MS},
        // The text starts after the one blank that ends Y; the blanks before X do not count.
        {"8 expect-text-at   0\t56  RESET  ", Verb::expect_text_at, 0, 56, " RESET",
         WAIT_WITHIN_MS},
        {"8 expect-no-text-at 113 63 A\\#1", Verb::expect_no_text_at, 113, 63, "A#1",
         WAIT_WITHIN_MS},
        {"8 expect-selected-at 007 16 VIEW LOG", Verb::expect_selected_at, 7, 16, "VIEW LOG",
         WAIT_WITHIN_MS},
        {"8 wait-text-at 22 3 75", Verb::wait_text_at, 22, 3, "75", WAIT_WITHIN_MS},
        {"8 wait-text-at 0 0 1 2 within 30", Verb::wait_text_at, 0, 0, "1 2", 30000},
        {"8 wait-selected-at 41 8 X within 5 within 9", Verb::wait_selected_at, 41, 8, "X within 5",
         9000},
        // Numbers after the place are the text: only X Y are read as the place.
        {"8 expect-text-at 1 2 3 4", Verb::expect_text_at, 1, 2, "3 4", WAIT_WITHIN_MS},
    };
    for (const auto& c : cases) {
        const Step s = only_step(c.line);
        EXPECT_EQ(s.verb, c.verb) << c.line;
        // The place is kept in the region's x and y, the same field that holds a picture check's
        // rectangle. is_placed_text tells by the verb which meaning applies.
        EXPECT_EQ(s.region().x, c.x) << c.line;
        EXPECT_EQ(s.region().y, c.y) << c.line;
        EXPECT_EQ(s.text(), c.text) << c.line;
        EXPECT_EQ(s.within, c.within) << c.line;
        EXPECT_TRUE(s.is_placed_text()) << c.line;
        EXPECT_TRUE(s.is_check()) << c.line;
        EXPECT_EQ(s.is_wait(), c.verb == Verb::wait_text_at || c.verb == Verb::wait_selected_at)
            << c.line;
        // Printed and read back, the same step.
        const Step again = only_step(format_step(s));
        // The text alone would not show a lost place or limit, so each field is compared. For "X
        // within 5 within 9" the printed step must still end in its own limit, or reading it back
        // would take the 5 for the limit and cut the text to X.
        EXPECT_EQ(again.verb, s.verb) << c.line;
        EXPECT_EQ(again.region(), s.region()) << c.line;
        EXPECT_EQ(again.text(), s.text()) << c.line;
        EXPECT_EQ(again.within, s.within) << c.line;
    }
    // The same words after the plain verb are all text: 66 8 is taken as a place only after a verb
    // ending in -at.
    EXPECT_FALSE(only_step("8 expect-text 66 8 T00:00").is_placed_text());
    EXPECT_EQ(only_step("8 expect-text 66 8 T00:00").text(), "66 8 T00:00");
}

TEST(ScenarioParse, TheLampDarkOverATimeAndSteadyDark) {
    // "over S" shares the over field with the airspeed and sensor ramps. Here it is the time the
    // lamp must stay dark, 2500 ms; without it the field is 0.
    Step s = only_step("9 expect-lamp dark over 2.5");
    EXPECT_EQ(s.verb, Verb::expect_lamp);
    EXPECT_EQ(s.lamp, LampState::dark);
    EXPECT_EQ(s.over, 2500u);
    EXPECT_EQ(only_step("9 expect-lamp dark").over, 0u);
    // Steady dark is a lamp state of its own, not dark with a time, so over plays no part in it
    // and the limit is an ordinary wait limit.
    s = only_step("9 wait-lamp steady-dark");
    EXPECT_EQ(s.verb, Verb::wait_lamp);
    EXPECT_EQ(s.lamp, LampState::steady_dark);
    EXPECT_FALSE(s.on);
    EXPECT_EQ(s.within, WAIT_WITHIN_MS);
    EXPECT_EQ(only_step("9 wait-lamp steady-dark within 30").within, 30000u);
    // The name is the word as a scenario file spells it, with a hyphen where the enumerator has an
    // underscore.
    EXPECT_EQ(lamp_name(LampState::steady_dark), "steady-dark");
}

// The README lets blanks between fields run on; a telemetry line is its fields.
TEST(ScenarioParse, ExpectLineCollapsesRunsOfBlanksAndTabs) {
    // Doubled blanks, tabs and trailing blanks all come out as single blanks between fields, so
    // how a file lines up its columns does not matter to the comparison.
    for (const char* line : {"1 expect-line FF  5 1 80 0 0 0", "1 expect-line FF\t5 1 80 0 0 0",
                             "1 expect-line FF 5 1 80 0 \t 0    0  "})
        EXPECT_EQ(only_step(line).text(), "FF 5 1 80 0 0 0") << line;
}

// An error message must not hand the file's bytes to the terminal.
TEST(ScenarioParse, ErrorsShowControlBytesAndBrokenUtf8Escaped) {
    // The text is a std::string because two rows hold a NUL byte, at which a C string would end;
    // those rows give their length for the same reason. Columns count from 1 on the byte's own
    // line: in "1 key" and then NUL, it is column 6.
    const struct {
        std::string text;
        const char* says;
    } cases[] = {
        {"1 key \x1b[2Jpush", "unknown key \"\\x1b[2Jpush\""},
        {"1 jump\x07\x7f", "unknown verb \"jump\\x07\\x7f\""},
        {"1 key \xff\xfe", "unknown key \"\\xff\\xfe\""},
        {"1 key \xC3(", "unknown key \"\\xc3(\""},
        {"1 key gr\xC3\xBCn", "unknown key \"gr\xC3\xBCn\""},  // well-formed UTF-8 stays
        {"1\x1b on", "bad time \"1\\x1b\""},
        {"1 key \xC2\x9D"
         "0;title\x07",
         "unknown key \"\\xc2\\x9d"
         "0;title\\x07\""},
        {std::string("0 on\n1 key\0 push", 17), "a NUL byte at column 6"},
        {std::string("1 say a\0b", 9), "a NUL byte at column 8"},
    };
    for (const auto& c : cases) {
        const ParseResult r = parse_scenario(c.text);
        // The scenario goes through printable here too, as a failure would otherwise write its raw
        // control bytes to the terminal.
        ASSERT_TRUE(r.error) << printable(c.text);
        EXPECT_NE(r.error->what.find(c.says), std::string::npos) << r.error->what;
        // Beyond the expected fragment, the whole message is searched for raw controls: bytes
        // below 0x20, and the C1 controls, which UTF-8 writes as 0xC2 followed by 0x80 to 0x9F.
        for (std::size_t i = 0; i < r.error->what.size(); ++i) {
            // The cast matters where char is signed: 0xC2 would be negative there, so it would
            // count as below 0x20 and could not equal 0xC2.
            const auto ch = static_cast<unsigned char>(r.error->what[i]);
            EXPECT_FALSE(ch < 0x20) << r.error->what;
            EXPECT_FALSE(ch == 0xC2 && i + 1 < r.error->what.size() &&
                         static_cast<unsigned char>(r.error->what[i + 1]) < 0xA0)
                << r.error->what;
        }
    }
    // The euro sign is well-formed and stays. The last three bytes have the shape of a UTF-8
    // character but encode a surrogate, which UTF-8 does not allow, so each is escaped.
    EXPECT_EQ(printable("a\x1b\xe2\x82\xac\xed\xa0\x80"), "a\\x1b\xe2\x82\xac\\xed\\xa0\\x80");
    // C1 controls are escaped byte for byte; the characters after them are not controls.
    EXPECT_EQ(printable("\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0\xc3\xa9"),
              "\\xc2\\x80\\xc2\\x9b\\xc2\\x9f\xc2\xa0\xc3\xa9");
}

// The limit is worked out from the highest sensor reading instead of written down, so it follows
// the conversion. Trying top and top + 1 pins the boundary from both sides.
TEST(ScenarioParse, FullScaleIsTheLastSpeedAccepted) {
    const std::uint32_t top = settled_speed(SENSOR_MAX, UNIT_MPH);
    EXPECT_FALSE(parse_scenario("1 airspeed " + std::to_string(top) + " mph").error);
    EXPECT_TRUE(parse_scenario("1 airspeed " + std::to_string(top + 1) + " mph").error);
}

TEST(ScenarioFormat, StepsPrintAsTheyParse) {
    // Each line must already be in the form format_step prints, since the output is compared with
    // it letter by letter: single blanks between fields, no needless zeros, waits with their
    // limit. "a b 1 2 3 4 0 0 114 64" is a file named "a b 1 2 3 4" with a rectangle covering the
    // whole LCD. Printed without that rectangle, it would read back as file "a b" with rectangle 1
    // 2 3 4.
    const char* lines[] = {
        "0 on",
        "0.1 off",
        "12.3 key push",
        "12.3 key ccw",
        "4 switch calibrate on",
        "4 switch keyfast off",
        "5 sensor 668",
        "5 airspeed 90 kt",
        "5 airspeed 120 km/h",
        "6 expect-line FF 5 1 80 64 0 64",
        "7 expect-lamp lit",
        "8 expect-screen a b.pbm",
        "9 screenshot out.png",
        "10 expect-text *** DONE ***",
        "10 expect-text A\\#1",
        "11 wait-text EXIT within 600",
        "11 wait-text EXIT within 5 within 30",
        "12 expect-screen a b 1 2 3 4 0 0 114 64",
        "12 expect-screen a.pbm 1 2 3 4",
        "12 wait-screen a.pbm 1 2 3 4 within 2.5",
        "13 airspeed 90 mph over 60",
        "13 sensor 100 over 0.5",
        "14 say Push the knob \\#2",
        "14 say",
        "15 expect-lamp flashing",
        "15 expect-lamp dark",
        "15 wait-lamp flashing within 5",
        "15 wait-lamp lit within 600",
        "16 expect-no-text FLIGHT T/O",
        "16 expect-no-text A\\#1",
        "16 expect-selected VIEW LOG",
        "16 wait-selected *** DONE *** within 60",
        "17 expect-text-at 66 8 T00:00",
        "17 expect-text-at 0 0  RESET",
        "17 expect-text-at 0 0 A\\#1",
        "17 expect-no-text-at 113 63 X",
        "17 expect-selected-at 0 16 VIEW LOG",
        "17 wait-text-at 22 3 75 within 600",
        "17 wait-text-at 0 0 EXIT within 5 within 30",
        "17 wait-selected-at 41 8 DONE within 2.5",
        "18 expect-lamp dark over 5",
        "18 expect-lamp dark over 0.1",
        "18 wait-lamp steady-dark within 600",
    };
    for (const char* line : lines) EXPECT_EQ(format_step(only_step(line)), line);
    // Milliseconds print as seconds, with a decimal point only when there are tenths to show.
    EXPECT_EQ(format_time(0), "0");
    EXPECT_EQ(format_time(3600000), "3600");
    EXPECT_EQ(format_time(2500), "2.5");
}

}  // namespace
}  // namespace kv20::session
