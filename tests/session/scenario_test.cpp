// The scenario format: every verb as written, every kind of bad line with its line number, and
// what the parser accepts beyond the bare format.
#include "session/scenario.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/sensor_reading.h"

namespace kv20::session {
namespace {

Step only_step(const std::string& text) {
    const ParseResult r = parse_scenario(text);
    EXPECT_FALSE(r.error) << text << ": " << (r.error ? r.error->what : "");
    EXPECT_EQ(r.steps.size(), 1u) << text;
    return r.steps.empty() ? Step{} : r.steps.front();
}

TEST(ScenarioParse, EveryVerb) {
    Step s = only_step("0 on");
    EXPECT_EQ(s.verb, Verb::on);
    EXPECT_EQ(s.time, 0u);
    EXPECT_EQ(only_step("1.5 off").verb, Verb::off);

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

    s = only_step("3 switch calibrate on");
    EXPECT_EQ(s.verb, Verb::switch_calibrate);
    EXPECT_TRUE(s.on);
    s = only_step("3 switch keyfast off");
    EXPECT_EQ(s.verb, Verb::switch_keyfast);
    EXPECT_FALSE(s.on);

    s = only_step("4 sensor 4096");
    EXPECT_EQ(s.verb, Verb::sensor);
    EXPECT_EQ(s.reading, 4096u);

    s = only_step("5 airspeed 100 mph");
    EXPECT_EQ(s.verb, Verb::airspeed);
    EXPECT_EQ(s.speed, 100u);
    EXPECT_EQ(s.unit, SpeedUnit::mph);
    // The filter settles one count low, so 667 shows 99 and 668 is the first to show 100.
    EXPECT_EQ(s.reading, 668u);
    s = only_step("5 airspeed 0 kt");
    EXPECT_EQ(s.reading, 0u);
    s = only_step("5 airspeed 90 kt");
    EXPECT_EQ(s.unit, SpeedUnit::kt);
    EXPECT_EQ(s.reading, sensor_reading_for(90, UNIT_KNOTS).reading);
    s = only_step("5 airspeed 160 km/h");
    EXPECT_EQ(s.unit, SpeedUnit::kmh);
    EXPECT_EQ(s.reading, sensor_reading_for(160, UNIT_KMH).reading);

    s = only_step("6 expect-line FF 5 1 80 73 0 73");
    EXPECT_EQ(s.verb, Verb::expect_line);
    EXPECT_EQ(s.text, "FF 5 1 80 73 0 73");
    EXPECT_TRUE(only_step("6 expect-lamp lit").on);
    EXPECT_FALSE(only_step("6 expect-lamp dark").on);
    s = only_step("7 expect-screen pictures/main.pbm");
    EXPECT_EQ(s.verb, Verb::expect_screen);
    EXPECT_EQ(s.text, "pictures/main.pbm");
    s = only_step("8 screenshot out.png");
    EXPECT_EQ(s.verb, Verb::screenshot);
    EXPECT_EQ(s.text, "out.png");
}

TEST(ScenarioParse, TimesCommentsAndLineNumbers) {
    const ParseResult r = parse_scenario(
        "# a lesson\n"
        "\n"
        "0 on   # switch on\n"
        "2.5 key push\n"
        "2.5 key cw\n"
        "3600 off\n");
    ASSERT_FALSE(r.error);
    ASSERT_EQ(r.steps.size(), 4u);
    const SimTime times[] = {0, 2500, 2500, 3600000};
    const int lines[] = {3, 4, 5, 6};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.steps[i].time, times[i]);
        EXPECT_EQ(r.steps[i].line, lines[i]);
    }
}

// Liberal only where it cannot change a meaning.
TEST(ScenarioParse, AcceptsHarmlessVariants) {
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
    EXPECT_EQ(only_step("1 expect-line FF 5 1 80 0 0 0\r\n").text, "FF 5 1 80 0 0 0");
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
        {"1 expect-lamp red", 1, "lit or dark"},
        {"1 expect-screen", 1, "needs a file name"},
        {"1 screenshot   # no name", 1, "needs a file name"},
        {"1 ON", 1, "unknown verb \"ON\""},
    };
    for (const auto& c : cases) {
        const ParseResult r = parse_scenario(c.text);
        ASSERT_TRUE(r.error) << c.text;
        EXPECT_EQ(r.error->line, c.line) << c.text;
        EXPECT_NE(r.error->what.find(c.says), std::string::npos)
            << c.text << " gave: " << r.error->what;
    }
}

TEST(ScenarioParse, FullScaleIsTheLastSpeedAccepted) {
    const std::uint32_t top = settled_speed(SENSOR_MAX, UNIT_MPH);
    EXPECT_FALSE(parse_scenario("1 airspeed " + std::to_string(top) + " mph").error);
    EXPECT_TRUE(parse_scenario("1 airspeed " + std::to_string(top + 1) + " mph").error);
}

TEST(ScenarioFormat, StepsPrintAsTheyParse) {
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
    };
    for (const char* line : lines) EXPECT_EQ(format_step(only_step(line)), line);
    EXPECT_EQ(format_time(0), "0");
    EXPECT_EQ(format_time(3600000), "3600");
    EXPECT_EQ(format_time(2500), "2.5");
}

}  // namespace
}  // namespace kv20::session
