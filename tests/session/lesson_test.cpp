// Lessons on the simulated clock: ramps of the sensor, waits that hold the file until the LCD
// shows something, captions, a student's inputs beside a lesson, screen checks of a rectangle,
// and what a headless run writes for them (telemetry lines, a JUnit report, several files).
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "formats/junit.h"
#include "formats/picture.h"
#include "measure/sensor_reading.h"
#include "native/headless.h"
#include "played_scripts.h"
#include "session/bench.h"
#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

// A headless run kept whole, so a test can look at the session and the instrument afterwards.
struct Played {
    explicit Played(Script script) : bench(pacer, files, in, std::move(script)) {
        bench.stop_when_played = true;
    }
    void play() { bench.run(); }
    // The inputs given, as the run's history reads them back: "TIME VERB ...".
    std::vector<std::string> inputs() { return inputs_given(bench); }
    InstantPacer pacer;
    MemoryFiles files;
    Instrument in{};
    Bench bench;
    const Session& session = bench.session();
};

// A bench without a clock of its own: the test moves the session's clock itself.
struct NoClock : Pacer {
    Clock clock() const override { return Clock::none; }
};

std::uint32_t mph(std::uint32_t speed) {
    return sensor_reading_for(speed, UNIT_MPH).reading;
}

// The sensor reading on every tick, once that tick's steps have acted (the instrument stays off,
// so nothing but the steps and the ramps moves the clock's way).
std::map<SimTime, std::uint32_t> readings(const std::string& text, SimTime until) {
    NoClock pacer;
    MemoryFiles files;
    Instrument in{};
    Bench bench(pacer, files, in);
    // The test's own session on the bench, whose clock the test moves.
    Session session(bench, files, script_of(text));
    std::map<SimTime, std::uint32_t> at;
    while (session.now() <= until) {
        while (session.step_due()) session.give_step();
        at[session.now()] = in.adc_input;
        session.advance();
    }
    return at;
}

TEST(Ramps, TheSensorFollowsAStraightLineSetEveryTenthOfASecond) {
    const std::uint32_t from60 = settled_speed(mph(60), UNIT_MPH);
    const struct {
        const char* text;
        std::vector<std::pair<SimTime, std::uint32_t>> expected;
    } cases[] = {
        {"1 sensor 1000 over 10",
         {{1000, 0},
          {1100, 10},
          {1200, 20},
          {6000, 500},
          {10900, 990},
          {11000, 1000},
          {15000, 1000}}},
        {"1 sensor 1000\n2 sensor 0 over 4", {{2000, 1000}, {3000, 750}, {4000, 500}, {6000, 0}}},
        // In speed, not in readings: half the time is half the speed.
        {"1 airspeed 100 mph over 10",
         {{1000, 0}, {6000, mph(50)}, {8500, mph(75)}, {11000, mph(100)}}},
        {"1 airspeed 100 kt over 2",
         {{2000, sensor_reading_for(50, UNIT_KNOTS).reading},
          {3000, sensor_reading_for(100, UNIT_KNOTS).reading}}},
        // From the speed the present reading settles to.
        {"1 airspeed 60 mph\n2 airspeed 100 mph over 4",
         {{2000, mph(60)}, {4000, mph((from60 + 100) / 2)}, {6000, mph(100)}}},
        // Other steps inside a ramp leave it be; a new setting of the sensor ends it.
        {"1 sensor 1000 over 10\n3 key push\n5 sensor 200\n",
         {{3000, 200}, {4000, 300}, {5000, 200}, {8000, 200}}},
        {"1 sensor 1000 over 10\n4 sensor 0 over 1\n", {{4000, 300}, {4500, 150}, {6000, 0}}},
    };
    for (const auto& c : cases) {
        const auto at = readings(c.text, 16000);
        for (const auto& [t, reading] : c.expected)
            EXPECT_EQ(at.at(t), reading) << c.text << " at " << format_time(t);
    }
}

// A view that shows the sensor (the page's slider) hears every reading the instrument is given:
// a step's, and each of a ramp's on its way, which no input tells.
TEST(Ramps, ObserversHearEveryReadingTheInstrumentIsGiven) {
    const struct {
        const char* text;
        std::vector<std::uint32_t> told;  // every reading told
    } cases[] = {
        {"0 on\n3 sensor 1000 over 1\n", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}},
        // A step tells its reading even where it changes nothing.
        {"0 on\n3 sensor 300\n4 sensor 300\n", {300, 300}},
    };
    for (const auto& c : cases) {
        Played run(script_of(c.text));
        struct Readings : BenchObserver {
            explicit Readings(const Instrument& i) : in(i) {}
            void sensor_set(std::uint32_t reading) override {
                told.push_back(reading);
                // Told as the instrument is given it, not before nor after.
                EXPECT_EQ(in.adc_input, reading);
            }
            const Instrument& in;
            std::vector<std::uint32_t> told;
        } readings(run.in);
        run.bench.add_observer(&readings);
        run.play();
        EXPECT_EQ(readings.told, c.told) << c.text;
        EXPECT_EQ(readings.told.back(), run.in.adc_input) << c.text;
    }
    // In speed: the lowest speeds share one reading, and a setting the same as the one before is
    // not given again, so each reading told is higher than the one before, up to 90 mph's.
    const std::vector<std::uint32_t> ramp = [] {
        Played run(script_of("0 on\n3 airspeed 90 mph over 10\n"));
        struct Readings : BenchObserver {
            void sensor_set(std::uint32_t reading) override { told.push_back(reading); }
            std::vector<std::uint32_t> told;
        } readings;
        run.bench.add_observer(&readings);
        run.play();
        return readings.told;
    }();
    EXPECT_TRUE(std::is_sorted(ramp.begin(), ramp.end()));
    EXPECT_EQ(std::adjacent_find(ramp.begin(), ramp.end()), ramp.end());
    EXPECT_EQ(ramp.front(), mph(1));
    EXPECT_EQ(ramp.back(), mph(90));
    EXPECT_GT(ramp.size(), 50u);
}

TEST(Ramps, ARunLastsUntilTheRampEndsAndARecordingKeepsTheRampAsWritten) {
    Played run(script_of("0 on\n3 airspeed 90 mph over 30\n"));
    run.play();
    EXPECT_EQ(run.session.now(), 33000u);
    EXPECT_EQ(run.in.adc_input, mph(90));
    const std::vector<std::string> inputs = run.inputs();
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[1], "3 airspeed 90 mph over 30");
}

struct WaitCase {
    const char* name;
    const char* lesson;
    std::vector<Step> by_hand;
    // The inputs as given, "TIME VERB ..."; the checks' counts; a failure that must be told.
    std::vector<std::string> inputs;
    int passed;
    int failed;
    const char* says;
};

TEST(Waits, TheStepsAfterAWaitKeepTheirDistanceFromIt) {
    const WaitCase cases[] = {
        {"met at once",
         "0 on\n5 wait-text mph\n5 key push\n6 key push\n",
         {},
         {"0 on", "5 key push", "6 key push"},
         1,
         0,
         ""},
        // Held through the splash: the main screen's first frame comes at 2.4 s.
        {"met after the splash",
         "0 on\n1 wait-text mph\n1 key push\n1.5 key push\n",
         {},
         {"0 on", "2.4 key push", "2.9 key push"},
         1,
         0,
         ""},
        {"never met",
         "0 on\n3 wait-text NEVER within 5\n3 key push\n4 expect-text MAIN MENU\n",
         {},
         {"0 on", "8 key push"},
         1,
         1,
         "lesson:2: waited 5 s in vain: expected the text"},
        // The student's hand is not held by the wait and does not move when it ends.
        {"met by the student",
         "0 on\n3 say Push the knob\n3 wait-text MAIN MENU within 60\n3 say Well done\n"
         "4 key push\n",
         {input_key(10000, KEY_PUSH)},
         {"0 on", "3 say Push the knob", "10 key push", "10 say Well done", "11 key push"},
         1,
         0,
         ""},
        {"waits in a row",
         "0 on\n3 wait-text MAIN MENU within 60\n3 wait-text mph within 60\n",
         {input_key(10000, KEY_PUSH), input_key(20000, KEY_PUSH)},
         {"0 on", "10 key push", "20 key push"},
         2,
         0,
         ""},
    };
    for (const WaitCase& c : cases) {
        Played run(script_of(c.lesson, c.by_hand));
        run.play();
        EXPECT_EQ(run.inputs(), c.inputs) << c.name;
        const CheckReport& r = run.session.report();
        EXPECT_EQ(r.passed, c.passed) << c.name;
        EXPECT_EQ(r.failed, c.failed) << c.name;
        if (*c.says != '\0') {
            ASSERT_FALSE(r.failures.empty()) << c.name;
            EXPECT_EQ(r.failures[0].substr(0, std::string(c.says).size()), c.says) << c.name;
        }
    }
}

TEST(Waits, AWaitNotMetLooksForTenMinutesAndTellsWhatTheScreenShowed) {
    Played run(script_of("0 on\n3 wait-text NEVER\n3 expect-lamp dark\n"));
    run.play();
    EXPECT_EQ(run.session.now(), 603000u);
    ASSERT_EQ(run.session.report().failures.size(), 1u);
    const std::string& f = run.session.report().failures[0];
    EXPECT_NE(f.find("waited 600 s in vain"), std::string::npos) << f;
    EXPECT_NE(f.find("\"T00:00\" (normal at 66,8)"), std::string::npos) << f;
    EXPECT_EQ(run.session.report().passed, 1);
}

TEST(Captions, ToldAsTheyComeKeptInTheInputsAndShownAgainByAReplay) {
    const std::string lesson = "0 on\n1 say First \\#1\n5 say\n6 say Second\n";
    std::vector<std::pair<SimTime, std::string>> told;
    Played run(script_of(lesson));
    struct Captions : BenchObserver {
        Captions(const Bench& b, std::vector<std::pair<SimTime, std::string>>& t)
            : bench(b), told(t) {}
        void caption_changed(const std::string& c) override { told.emplace_back(bench.now(), c); }
        const Bench& bench;
        std::vector<std::pair<SimTime, std::string>>& told;
    } captions(run.bench, told);
    run.bench.add_observer(&captions);
    run.play();
    // The first comes during the splash, at the end of the frame in which its tick fired.
    const std::vector<std::pair<SimTime, std::string>> expected = {
        {1020, "First #1"}, {5000, ""}, {6000, "Second"}};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(run.session.caption(), "Second");
    std::string recording;
    for (const std::string& s : run.inputs()) recording += s + "\n";
    EXPECT_EQ(recording, "0 on\n1 say First \\#1\n5 say\n6 say Second\n");
    std::vector<std::pair<SimTime, std::string>> replayed;
    RunHooks hooks;
    hooks.caption = [&](SimTime t, const std::string& c) { replayed.emplace_back(t, c); };
    MemoryFiles files;
    play_script(script_of(recording), hooks, files);
    EXPECT_EQ(replayed, expected);
}

// A picture of a part of the LCD as a plain PBM.
std::string part_pbm(const LcdFrame& f, const Region& r) {
    std::string s = "P1\n" + std::to_string(r.width) + " " + std::to_string(r.height) + "\n";
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x)
            s += lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)) ? "1 "
                                                                                         : "0 ";
        s += "\n";
    }
    return s;
}

TEST(ScreenChecks, ARectangleComparesOnlyItsPixels) {
    TempFolder dir;
    const Replay menu = replay_script(script_of("0 on\n3 key push\n"));
    const Region title{0, 0, 114, 8};
    dir.write("title.pbm", part_pbm(menu.shown, title));
    // The whole menu with every pixel below the title turned over.
    LcdFrame garbled = menu.shown;
    for (int y = 8; y < 64; ++y)
        for (int x = 0; x < 114; ++x)
            lcd_plot(garbled, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                     PLOT_TOGGLE);
    dir.write("garbled.pbm", frame_to_plain_pbm(garbled));
    const std::string lesson = dir.write("a.scenario",
                                         "0 on\n"
                                         "3 key push\n"
                                         "4 expect-screen title.pbm 0 0 114 8\n"
                                         "4 expect-screen garbled.pbm 0 0 114 8\n"
                                         "4 expect-screen garbled.pbm 0 7 114 2\n"
                                         "4 wait-screen title.pbm 0 0 114 8 within 1\n"
                                         "4 expect-screen garbled.pbm\n");
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(lesson, {}, out, err), EXIT_CHECK_FAILED) << err.str();
    // Besides the pixels, the texts of the screen that came instead.
    const std::string menu_texts =
        "; it shows \"MAIN MENU\" (normal at 21,0), \"EXIT\" (normal double height at 57,18), "
        "\"MENU\" (normal double height at 57,36)\n";
    EXPECT_EQ(out.str(), lesson +
                             ":5: expected the screen of garbled.pbm in 0 7 114 2, got 114 "
                             "pixels differing, first at (0,8) (1,8) (2,8) (3,8) (4,8)" +
                             menu_texts + lesson +
                             ":7: expected the screen of garbled.pbm, got 6384 pixels differing, "
                             "first at (0,8) (1,8) (2,8) (3,8) (4,8)" +
                             menu_texts + "scenario: 3 passed, 2 failed\n");
    // A picture of neither size.
    dir.write("a.scenario", "0 on\n1 expect-screen title.pbm 0 0 100 8\n");
    std::ostringstream out2, err2;
    EXPECT_EQ(run_headless(dir.path("a.scenario"), {}, out2, err2), EXIT_BAD_FILE);
    EXPECT_NE(err2.str().find("114 x 8 pixels, not 114 x 64 or the 100 x 8 of the rectangle"),
              std::string::npos)
        << err2.str();
}

TEST(ScreenChecks, WhatIsNoPictureOfTheProgramsIsNamed) {
    TempFolder dir;
    std::filesystem::create_directories(dir.path("folder.pbm"));
    dir.write("photo.png", "\xFF\xD8\xFF\xE0 jfif");
    dir.write("anim.gif", "GIF89a....");
    dir.write("fake.png", "P1 114 64\n");
    const struct {
        const char* picture;
        const char* says;
    } cases[] = {
        {"folder.pbm", "picture folder.pbm: is a folder, not a file"},
        {"photo.png", "picture photo.png: a JPEG picture, not one the program compares"},
        {"anim.gif", "picture anim.gif: a GIF picture"},
        {"fake.png", "picture fake.png: named .png but not a PNG picture"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        const std::string file =
            dir.write("a.scenario", std::string("0 on\n1 expect-screen ") + c.picture + "\n");
        EXPECT_EQ(run_headless(file, {}, out, err), EXIT_BAD_FILE) << c.picture;
        EXPECT_NE(err.str().find(file + ":2: " + c.says), std::string::npos) << err.str();
    }
}

TEST(Headless, LinesWithTheirSimulatedTimes) {
    TempFolder dir;
    HeadlessOptions options;
    options.lines_path = dir.path("lines.txt");
    std::ostringstream out, err;
    ASSERT_EQ(
        run_headless(
            dir.write("a.scenario", "0 on\n3 airspeed 100 mph\n12 expect-line FF 5 1 80 64 0 64\n"),
            options, out, err),
        EXIT_ALL_HELD)
        << out.str() << err.str();
    std::istringstream lines(dir.read("lines.txt"));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    // The first after the splash at 2.4 s, then one each second up to the end at 12 s.
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(all.front(), "2.4 FF 5 1 80 0 0 0");
    EXPECT_EQ(all[1], "3.0 FF 5 1 80 0 0 0");
    EXPECT_EQ(all.back(), "12.0 FF 5 1 80 64 0 64");
    EXPECT_EQ(timed_line(2430, "x"), "2.43 x\n");
}

TEST(Headless, SeveralFilesEachFromPowerUpWithTheWorstExitStatus) {
    TempFolder dir;
    const std::string held = dir.write("held.scenario", "0 on\n3 expect-text mph\n");
    const std::string failed = dir.write("failed.scenario", "3 expect-text mph\n");
    const std::string bad = dir.write("bad.scenario", "0 on\n1 fly\n");
    const struct {
        std::vector<std::string> files;
        int code;
        std::string out;
    } cases[] = {
        {{held, held},
         EXIT_ALL_HELD,
         "scenario " + held + ": 1 passed, 0 failed\nscenario " + held + ": 1 passed, 0 failed\n"},
        {{held, failed}, EXIT_CHECK_FAILED, "scenario " + held + ": 1 passed, 0 failed\n"},
        {{bad, held}, EXIT_BAD_FILE, "scenario " + held + ": 1 passed, 0 failed\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(run_headless(c.files, {}, out, err), c.code);
        EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
        if (c.code == EXIT_BAD_FILE) {
            const std::string says = bad + ":2: unknown verb \"fly\"";
            EXPECT_EQ(err.str().substr(0, says.size()), says);
        }
    }
}

TEST(Headless, AJUnitReportWithOneCasePerCheck) {
    TempFolder dir;
    const std::string a = dir.write("a.scenario",
                                    "0 on\n3 expect-text mph\n3 expect-line FF 5 1 80 1 0 1\n"
                                    "3 wait-text <&\"> within 1\n3 screenshot no/such/x.png\n");
    const std::string bad = dir.write("b.scenario", "0 \x1b on\n");
    HeadlessOptions options;
    options.report_path = dir.path("report.xml");
    std::ostringstream out, err;
    const std::time_t before = std::time(nullptr);
    EXPECT_EQ(run_headless(std::vector<std::string>{a, bad}, options, out, err), EXIT_BAD_FILE);
    const std::time_t after = std::time(nullptr);
    std::string xml = dir.read("report.xml");
    // When the run began and on which machine vary: each is checked, then set aside.
    const std::string when = " timestamp=\"";
    const std::string where = "\" hostname=\"";
    int suites = 0;
    for (std::size_t at = xml.find(when); at != std::string::npos; at = xml.find(when, at + 1)) {
        const std::size_t time_from = at + when.size();
        const std::size_t time_to = xml.find(where, time_from);
        ASSERT_NE(time_to, std::string::npos) << xml;
        const std::size_t host_from = time_to + where.size();
        const std::size_t host_to = xml.find('"', host_from);
        ASSERT_NE(host_to, std::string::npos) << xml;
        ++suites;
        const std::string stamp = xml.substr(time_from, time_to - time_from);
        bool in_time = false;
        for (std::time_t t = before; t <= after; ++t) in_time |= stamp == iso8601_local(t);
        EXPECT_TRUE(in_time) << stamp;
        EXPECT_GT(host_to, host_from);
        xml.replace(at, host_to + 1 - at, " timestamp=\"T\" hostname=\"H\"");
    }
    EXPECT_EQ(suites, 2);
    // The suite lasts the simulated 4 s: the wait at 3 s gave up after 1 s. The wait's case
    // took that second, the checks that look once none.
    const std::string expected_start =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites name=\"kv20\">\n"
        "  <testsuite name=\"" +
        a +
        "\" tests=\"4\" failures=\"3\" errors=\"0\" skipped=\"0\" time=\"4.000\" "
        "timestamp=\"T\" hostname=\"H\">\n"
        "    <testcase name=\"" +
        a + ":2 expect-text\" classname=\"" + a +
        "\" time=\"0.000\"/>\n"
        "    <testcase name=\"" +
        a + ":3 expect-line\" classname=\"" + a +
        "\" time=\"0.000\">\n"
        "      <failure message=\"expected line &quot;FF 5 1 80 1 0 1&quot;, got &quot;FF 5 1 80 "
        "0 0 0&quot;\" type=\"expect-line\">" +
        a +
        ":3: expected line &quot;FF 5 1 80 1 0 1&quot;, got &quot;FF 5 1 "
        "80 0 0 0&quot;</failure>\n"
        "    </testcase>\n"
        "    <testcase name=\"" +
        a + ":4 wait-text\" classname=\"" + a +
        "\" time=\"1.000\">\n"
        "      <failure message=\"waited 1 s in vain: expected the text &quot;&lt;&amp;&quot;&gt;"
        "&quot;";
    EXPECT_EQ(xml.substr(0, expected_start.size()), expected_start) << xml;
    EXPECT_NE(xml.find("  <testsuite name=\"" + bad +
                       "\" tests=\"1\" failures=\"0\" errors=\"1\" skipped=\"0\" "
                       "time=\"0.000\" timestamp=\"T\" hostname=\"H\">\n"
                       "    <testcase name=\"" +
                       bad + "\" classname=\"" + bad +
                       "\" time=\"0.000\">\n"
                       "      <error message=\"" +
                       bad + ":1: unknown verb &quot;\\x1b&quot;"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("screenshot)\" type=\"bad file\"/>\n"), std::string::npos) << xml;
    EXPECT_NE(xml.find("    <testcase name=\"" + a + ":5 screenshot\" classname=\"" + a +
                       "\" time=\"0.000\">\n      <failure message=\"cannot write no/such/x.png: "),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("\" type=\"screenshot\">"), std::string::npos) << xml;
    EXPECT_EQ(xml.substr(xml.size() - 14), "</testsuites>\n");
}

TEST(Headless, AStudentsFileMustHoldInputsOnly) {
    TempFolder dir;
    HeadlessOptions options;
    options.student_paths = {dir.write("s.student", "5 key push\n6 expect-lamp dark\n")};
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(dir.write("a.scenario", "0 on\n"), options, out, err), EXIT_BAD_FILE);
    EXPECT_EQ(err.str(), options.student_paths[0] +
                             ":2: a student's file holds only inputs (on, off, key, switch, "
                             "sensor, airspeed) and try-again, not expect-lamp\n");
    options.student_paths = {dir.write("s.student", "5 key push\n")};
    std::ostringstream out2, err2;
    EXPECT_EQ(run_headless(dir.write("a.scenario", "0 on\n3 wait-text MAIN MENU within 10\n"),
                           options, out2, err2),
              EXIT_ALL_HELD)
        << out2.str();
}

// A student's step may count from a line of its lesson, "after LINE +D", and is written back so.
TEST(Students, AStepAfterALineOfTheLessonReadsBackAsWritten) {
    const struct {
        const char* text;
        int anchor;
        SimTime time;  // D until the lesson reaches the line
    } cases[] = {
        {"after 12 +2 key push", 12, 2000},
        {"after 3 +0 switch calibrate on", 3, 0},
        {"after 7 +0.5 airspeed 90 mph over 10", 7, 500},
        {"4 key cw", 0, 4000},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = parse_scenario(c.text, ScenarioReader::Kind::student);
        ASSERT_FALSE(parsed.error) << c.text << ": " << parsed.error->what;
        ASSERT_EQ(parsed.steps.size(), 1u) << c.text;
        const Step& step = parsed.steps[0];
        EXPECT_EQ(step.anchor(), c.anchor) << c.text;
        EXPECT_EQ(step.time, c.time) << c.text;
        EXPECT_EQ(format_step(step), c.text);
        const Step copy = step;
        EXPECT_EQ(format_step(copy), c.text);
    }
    // Steps after a line keep no order with the plain times around them.
    const ParseResult mixed = parse_scenario("9 key push\nafter 2 +1 key cw\n9 key push\n",
                                             ScenarioReader::Kind::student);
    EXPECT_FALSE(mixed.error);
    EXPECT_EQ(mixed.steps.size(), 3u);
}

TEST(Students, ABadAfterIsTheLineAndWhatIsWrong) {
    using Kind = ScenarioReader::Kind;
    const struct {
        const char* text;
        Kind kind;
        const char* says;
    } cases[] = {
        {"0 on\nafter 1 +2 key push\n", Kind::scenario,
         "\"after LINE +S\" times a student's input from a step of its lesson, and only a "
         "student's file may use it; a scenario's times count from the start of the run"},
        {"after 0 +2 key push\n", Kind::student,
         "after needs the lesson's line, a whole number from 1, not \"0\": write after LINE +S "
         "VERB ..., e.g. after 12 +2 key push"},
        {"after x +2 key push\n", Kind::student, "after needs the lesson's line"},
        {"after 3 2 key push\n", Kind::student,
         "after 3 needs the seconds after it, as +S, not \"2\""},
        {"after 3\n", Kind::student, "after 3 needs the seconds after it, as +S, not \"\""},
        {"after 3 +0.25 key push\n", Kind::student, "offset \"0.25\" is not a multiple of 0.1 s"},
        {"after 3 +-1 key push\n", Kind::student, "bad offset \"-1\""},
        {"after 3 +2\n", Kind::student, "a step needs a verb after its time"},
        {"0 on\n5 try-again\n", Kind::scenario,
         "try-again is what a student does, so only a student's file may hold it"},
        {"after 3 +2 try-again now\n", Kind::student, "try-again"},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = parse_scenario(c.text, c.kind);
        ASSERT_TRUE(parsed.error) << c.text;
        EXPECT_EQ(parsed.error->line, std::string(c.text).starts_with("0 on") ? 2 : 1) << c.text;
        EXPECT_EQ(parsed.error->what.substr(0, std::string(c.says).size()), c.says)
            << parsed.error->what;
    }
}

// The lesson waits for the airspeed before it lets the student into the menu; how long that takes
// depends on the ramp. NAME is the lesson's ramp time.
std::string lesson_with_a_ramp(const std::string& ramp) {
    return "0 on\n"  // 1
           "3 airspeed 70 mph over " +
           ramp +
           "\n"                                                           // 2
           "3 say Wait for 70 mph.\n"                                     // 3
           "3 wait-text 70 within 60\n"                                   // 4
           "3 say Push the knob to open the main menu.\n"                 // 5
           "3 wait-text EXIT within 60\n"                                 // 6
           "3 say Turn one step clockwise to FLIGHT LOG, and push it.\n"  // 7
           "3 wait-text VIEW LOG within 10\n";                            // 8
}

// A student written after the lesson's lines follows its waits; the same inputs at the plain
// times they came to in one run are right for that run only.
TEST(Students, AStudentAfterTheLessonsLinesFollowsItsWaits) {
    const std::string relative = "after 5 +2 key push\nafter 7 +1 key cw\nafter 7 +2 key push\n";
    const auto play = [](const std::string& lesson, std::vector<Step> student) {
        Played run(script_of(lesson, std::move(student)));
        run.play();
        std::string keys;
        for (const std::string& s : run.inputs())
            if (s.find(" key ") != std::string::npos) keys += s + "\n";
        return std::tuple{run.session.report().passed, run.session.report().failed, keys};
    };
    const auto [fast_passed, fast_failed, plain] =
        play(lesson_with_a_ramp("5"), student_of(relative));
    EXPECT_EQ(fast_passed, 3);
    EXPECT_EQ(fast_failed, 0);
    // The keys come at their plain times, each D after the lesson reached its line.
    ASSERT_EQ(std::count(plain.begin(), plain.end(), '\n'), 3) << plain;

    // The plain times written down from that run hold for that run ...
    const auto [same_passed, same_failed, same_keys] =
        play(lesson_with_a_ramp("5"), student_of(plain));
    EXPECT_EQ(same_failed, 0);
    EXPECT_EQ(same_keys, plain);
    // ... but not once the first wait takes longer: the knob is pushed before the lesson got there.
    const auto [slow_plain_passed, slow_plain_failed, slow_plain_keys] =
        play(lesson_with_a_ramp("30"), student_of(plain));
    EXPECT_GE(slow_plain_failed, 1) << slow_plain_keys;
    // After the lesson's lines, the student waits for it.
    const auto [slow_passed, slow_failed, slow_keys] =
        play(lesson_with_a_ramp("30"), student_of(relative));
    EXPECT_EQ(slow_passed, 3) << slow_keys;
    EXPECT_EQ(slow_failed, 0) << slow_keys;
    EXPECT_NE(slow_keys, plain);
}

// Inputs of one file at the same time keep the file's order, however they were timed.
TEST(Students, InputsOfOneTimeKeepTheFilesOrder) {
    const std::string lesson = "0 on\n3 say Turn and push.\n";
    const struct {
        const char* student;
        std::vector<std::string> inputs;
    } cases[] = {
        {"after 2 +2 key cw\n5 key push\n",
         {"0 on", "3 say Turn and push.", "5 key cw", "5 key push"}},
        {"5 key push\nafter 2 +2 key cw\n",
         {"0 on", "3 say Turn and push.", "5 key push", "5 key cw"}},
        {"after 2 +2 key cw\nafter 2 +2 key push\n",
         {"0 on", "3 say Turn and push.", "5 key cw", "5 key push"}},
        {"after 2 +0 key f1\n", {"0 on", "3 say Turn and push.", "3 key f1"}},
    };
    for (const auto& c : cases) {
        Played run(script_of(lesson, student_of(c.student)));
        run.play();
        EXPECT_EQ(run.inputs(), c.inputs) << c.student;
    }
}

// A step after a line that is not a say or a wait is refused before anything runs, naming both
// files' lines.
TEST(Students, AfterALineThatIsNoSayNorWaitIsRefusedBeforeTheRun) {
    TempFolder dir;
    const std::string lesson = dir.write("a.scenario",
                                         "0 on\n"
                                         "3 say Push the knob.\n"
                                         "# the menu\n"
                                         "3 wait-text EXIT within 20\n"
                                         "3 expect-lamp dark\n");
    const struct {
        const char* student;
        std::string says;
    } cases[] = {
        {"5 key push\nafter 1 +2 key cw\n",
         ":2: after 1: " + lesson +
             ":1 is on, not a say or a wait: a student's step counts from when the lesson "
             "showed a caption or began to wait\n"},
        {"after 5 +2 key push\n",
         ":1: after 5: " + lesson + ":5 is expect-lamp, not a say or a wait"},
        {"after 3 +2 key push\n",
         ":1: after 3: " + lesson +
             ":3 holds no step (a blank line or a comment), so it is not a "
             "say or a wait\n"},
        {"after 40 +2 key push\n",
         ":1: after 40: " + lesson + " has no line 40: its last step is on line 5\n"},
    };
    for (const auto& c : cases) {
        HeadlessOptions options;
        options.student_paths = {dir.write("s.student", c.student)};
        std::ostringstream out, err;
        EXPECT_EQ(run_headless(lesson, options, out, err), EXIT_BAD_FILE) << c.student;
        EXPECT_EQ(err.str().substr(0, options.student_paths[0].size() + c.says.size()),
                  options.student_paths[0] + c.says);
        EXPECT_EQ(out.str(), "") << c.student;
    }
    // A line that is a say or a wait is fine, and the student meets the wait.
    HeadlessOptions options;
    options.student_paths = {dir.write("s.student", "after 2 +1 key push\n")};
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(lesson, options, out, err), EXIT_ALL_HELD) << out.str() << err.str();
}

// Each lesson of a course with its own student (or none), in one call and one report.
TEST(Students, EachLessonWithItsOwnStudentInOneReport) {
    TempFolder dir;
    const std::string menu =
        dir.write("menu.scenario", "0 on\n3 say Push the knob.\n3 wait-text EXIT within 20\n");
    const std::string pushes = dir.write("push.student", "after 2 +1 key push\n");
    const std::string slow = dir.write("slow.student", "after 2 +10 key push\n");
    HeadlessOptions options;
    options.student_paths = {pushes, "", slow};
    options.report_path = dir.path("report.xml");
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(std::vector<std::string>{menu, menu, menu}, options, out, err),
              EXIT_CHECK_FAILED)
        << err.str();
    std::vector<std::string> summaries;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("scenario ")) summaries.push_back(line);
    const std::vector<std::string> expected = {"scenario " + menu + ": 1 passed, 0 failed",
                                               "scenario " + menu + ": 0 passed, 1 failed",
                                               "scenario " + menu + ": 1 passed, 0 failed"};
    EXPECT_EQ(summaries, expected) << out.str();
    // Each suite names its student; the slow one's wait took the 10 s it waited for the knob.
    const std::string xml = dir.read("report.xml");
    const auto property = [&](const std::string& student) {
        return xml.find("    <properties>\n      <property name=\"student\" value=\"" + student +
                        "\"/>\n    </properties>\n");
    };
    EXPECT_NE(property(pushes), std::string::npos) << xml;
    EXPECT_NE(property(slow), std::string::npos) << xml;
    EXPECT_LT(property(pushes), property(slow));
    // The run without a student has none.
    std::size_t properties = 0;
    for (auto at = xml.find("<properties>"); at != std::string::npos;
         at = xml.find("<properties>", at + 1))
        ++properties;
    EXPECT_EQ(properties, 2u) << xml;
    EXPECT_NE(
        xml.find(":3 wait-text\" classname=\"" + menu + "\" time=\"10.000\"/>", property(slow)),
        std::string::npos)
        << xml;
}

std::string long_words() {
    std::string text;
    for (int i = 0; i < 800; ++i) text += "word ";
    return text;
}

// Lines of the normal font's 14 characters, at most three, the last cut with "..." when more
// text follows; what the font lacks shows as '?'.
TEST(Captions, TheStripHoldsThreeLinesAndSaysWhenTextIsCut) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"Short", {"Short"}},
        {"Push the knob to open the main menu", {"Push the knob", "to open the", "main menu"}},
        {"Push the knob to open the main menu, then turn it",
         {"Push the knob", "to open the", "main menu,..."}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", {"ABCDEFGHIJKLMN", "OPQRSTUVWXYZ"}},
        {std::string(60'000, 'W'), {std::string(14, 'W'), std::string(14, 'W'), "WWWWWWWWWWW..."}},
        {long_words(), {"word word word", "word word word", "word word w..."}},
        {"caf\xc3\xa9 \x07ok" + std::string(100'000, ' ') + "end", {"caf? ?ok end"}},
        {std::string(100'000, ' ') + "x", {"x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gif_caption_lines(c.text), c.lines) << c.text.substr(0, 60);
    }
}

TEST(Headless, CaptionsShowOnAStripUnderTheLcdInTheAnimation) {
    TempFolder dir;
    const struct {
        std::string text;
        int height;  // at scale 1
    } cases[] = {
        {"0 on\n3 expect-lamp dark\n", 64},
        {"0 on\n1 say Short\n3 say\n", 64 + 2 + 9},
        // 14 characters a line of the normal font, broken between words.
        {"0 on\n1 say Push the knob to open the main menu\n3 say\n", 64 + 2 + 3 * 9},
        // However long the caption, the strip keeps its three lines and the picture its size.
        {"0 on\n1 say Push the knob to open the main menu, then turn it\n", 64 + 2 + 3 * 9},
        {"0 on\n1 say " + std::string(4000, 'W') + "\n2 say " + long_words() + "\n",
         64 + 2 + 3 * 9},
    };
    for (const auto& c : cases) {
        HeadlessOptions options;
        options.gif_path = dir.path("a.gif");
        options.gif_scale = 1;
        std::ostringstream out, err;
        ASSERT_EQ(run_headless(dir.write("a.scenario", c.text), options, out, err), EXIT_ALL_HELD);
        int error = 0;
        GifFileType* gif = DGifOpenFileName(options.gif_path.c_str(), &error);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        EXPECT_EQ(gif->SWidth, 114) << c.text.substr(0, 60);
        EXPECT_EQ(gif->SHeight, c.height) << c.text.substr(0, 60);
        for (int i = 0; i < gif->ImageCount; ++i)
            ASSERT_EQ(gif->SavedImages[i].ImageDesc.Height, c.height) << "picture " << i;
        DGifCloseFile(gif, &error);
    }
}

}  // namespace
}  // namespace kv20::session
