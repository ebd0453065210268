// The checks a lesson needs beyond "the LCD shows TEXT": the alarm lamp over time (lit, dark,
// flashing, and waits for each), a text that must be gone, and the highlighted row or value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "measure/sensor_reading.h"
#include "native/headless.h"
#include "played_scripts.h"
#include "session/bench.h"

namespace kv20::session {
namespace {

struct Played {
    explicit Played(Script script) : bench(pacer, files, in, std::move(script)) {
        bench.stop_when_played = true;
        bench.run();
    }
    InstantPacer pacer;
    MemoryFiles files;
    Instrument in{};
    Bench bench;
    const Session& session = bench.session();
    const CheckReport& report() const { return session.report(); }
    // The inputs given, as the run's history reads them back: "TIME VERB ...".
    std::vector<std::string> inputs() { return inputs_given(bench); }
    std::string failures() const {
        std::string all;
        for (const std::string& f : report().failures) all += f + "\n";
        return all;
    }
};

bool starts_with(const std::string& text, const std::string& start) {
    return text.substr(0, start.size()) == start;
}

std::string at(int tenths) {
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// 1000 is about 122 mph, over the default high alarm of 80 mph: the lamp flashes from about 3 s.
constexpr const char* ALARM = "0 on\n0 sensor 1000\n";

TEST(LampChecks, FlashingHoldsWhicheverPhaseTheLampIsIn) {
    // Twelve moments a tenth apart cover a whole lit and a whole dark phase.
    std::string lesson = ALARM;
    for (int tenth = 150; tenth < 162; ++tenth) lesson += at(tenth) + " expect-lamp flashing\n";
    Played run(script_of(lesson));
    EXPECT_EQ(run.report().passed, 12) << run.failures();
    EXPECT_EQ(run.report().failed, 0) << run.failures();
    // The check looks on after the last step, and no longer than it needs.
    EXPECT_GE(run.session.now(), 16100u);
    EXPECT_LE(run.session.now(), 16100u + LAMP_FLASH_SPAN_MS);
}

TEST(LampChecks, FlashingFailsForASteadyLampAndSaysWhatItSaw) {
    const struct {
        const char* name;
        std::string lesson;
        const char* says;
    } cases[] = {
        {"no alarm", "0 on\n5 expect-lamp flashing\n",
         "lesson:2: expected the lamp flashing (lit and dark within 1.2 s from 5), got it dark "
         "throughout"},
        // The first key on the main screen acknowledges the alarm: the lamp stays dark.
        {"acknowledged", std::string(ALARM) + "10 key f2\n12 expect-lamp flashing\n",
         "lesson:4: expected the lamp flashing (lit and dark within 1.2 s from 12), got it dark "
         "throughout"},
        {"off", "0 on\n3 off\n5 expect-lamp flashing\n",
         "lesson:3: expected the lamp flashing (lit and dark within 1.2 s from 5), got it never "
         "at rest with the instrument running"},
    };
    for (const auto& c : cases) {
        Played run(script_of(c.lesson));
        EXPECT_EQ(run.report().passed, 0) << c.name;
        ASSERT_EQ(run.report().failures.size(), 1u) << c.name;
        EXPECT_EQ(run.report().failures[0], c.says) << c.name;
        ASSERT_EQ(run.report().checks.size(), 1u);
        EXPECT_EQ(run.report().checks[0].took, LAMP_FLASH_SPAN_MS) << c.name;
    }
}

TEST(LampChecks, FlashingDoesNotHoldTheStepsAfterIt) {
    Played run(script_of(std::string(ALARM) + "15 expect-lamp flashing\n15.1 key cw\n"));
    const std::vector<std::string> inputs = run.inputs();
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[2], "15.1 key cw");
    EXPECT_EQ(run.report().passed, 1) << run.failures();
}

// What a fixed time cannot say: the lamp's phase does not move with the student, a wait does.
TEST(LampChecks, AWaitForTheLampSuitsEveryStudent) {
    const std::string lesson =
        "0 on\n"
        "3 say Dive past 80 mph\n"
        "3 wait-lamp flashing within 60\n"
        "3 expect-lamp lit\n"
        "3 expect-lamp flashing\n"
        "3 say Acknowledge the alarm\n"
        "3 wait-text MAX AIRSPEED within 60\n"
        "4.2 expect-lamp dark\n"
        "4.8 expect-lamp dark\n";
    for (int tenth = 50; tenth < 62; ++tenth) {
        const SimTime dive = static_cast<SimTime>(tenth) * 100;
        Played run(script_of(lesson, {input_sensor(dive, 1000), input_key(dive + 20000, KEY_F2),
                                      input_key(dive + 21000, KEY_CW)}));
        EXPECT_EQ(run.report().passed, 6) << "dive at " << at(tenth) << "\n" << run.failures();
        EXPECT_EQ(run.report().failed, 0) << "dive at " << at(tenth);
    }
}

TEST(LampChecks, WaitsForLitDarkAndFlashing) {
    const struct {
        const char* name;
        std::string lesson;
        int passed;
        const char* says;  // the first failure, if any
    } cases[] = {
        {"lit then dark",
         std::string(ALARM) +
             "10 wait-lamp lit within 2\n10 expect-lamp lit\n10 wait-lamp dark within 2\n"
             "10 expect-lamp dark\n10 wait-lamp flashing within 2\n",
         5, ""},
        {"never flashing", "0 on\n3 wait-lamp flashing within 5\n3 expect-text mph\n", 1,
         "lesson:2: waited 5 s in vain: expected the lamp flashing (lit and dark within the last "
         "1.2 s), got it dark, never lit while running"},
        {"never lit", "0 on\n3 wait-lamp lit within 4\n", 0,
         "lesson:2: waited 4 s in vain: expected the lamp lit, got dark"},
        {"acknowledged", std::string(ALARM) + "10 key f2\n15 wait-lamp flashing within 3\n", 0,
         "lesson:4: waited 3 s in vain: expected the lamp flashing (lit and dark within the last "
         "1.2 s), got it dark, last lit at "},
    };
    for (const auto& c : cases) {
        Played run(script_of(c.lesson));
        EXPECT_EQ(run.report().passed, c.passed) << c.name << "\n" << run.failures();
        if (*c.says == '\0') {
            EXPECT_EQ(run.report().failed, 0) << c.name << "\n" << run.failures();
            continue;
        }
        ASSERT_FALSE(run.report().failures.empty()) << c.name;
        EXPECT_TRUE(starts_with(run.report().failures[0], c.says)) << c.name << "\n"
                                                                   << run.report().failures[0];
    }
}

// 240 mph sounds the high alarm with the default settings: 0.6 s lit, 0.6 s dark until a key
// acknowledges it.
constexpr const char* HIGH_ALARM = "0 on\n0 airspeed 240 mph\n";

// "wait-lamp dark" is met in any dark phase of the flash; steady dark only once nobody's alarm
// flashes, which is what "the alarm was acknowledged" means.
TEST(LampChecks, SteadyDarkIsMetOnlyOnceTheAlarmIsAcknowledged) {
    const struct {
        const char* name;
        std::string lesson;
        std::vector<Step> by_hand;
        SimTime took_at_least;
        SimTime took_at_most;
        const char* says;  // the failure, if any
    } cases[] = {
        {"dark phase", std::string(HIGH_ALARM) + "10 wait-lamp dark within 5\n", {}, 0, 600, ""},
        {"flashing",
         std::string(HIGH_ALARM) + "10 wait-lamp steady-dark within 5\n",
         {},
         5000,
         5000,
         "lesson:3: waited 5 s in vain: expected the lamp steadily dark (dark, never lit, for the "
         "last 1.2 s), got it "},
        // The key at 15 s acknowledges it: dark from the next rest on, steadily so 1.2 s later.
        {"acknowledged",
         std::string(HIGH_ALARM) + "10 wait-lamp steady-dark within 30\n",
         {input_key(15000, KEY_F2)},
         5000 + LAMP_FLASH_SPAN_MS,
         5000 + LAMP_FLASH_SPAN_MS + 100,
         ""},
        {"no alarm", "0 on\n5 wait-lamp steady-dark within 5\n", {}, 0, 0, ""},
    };
    for (const auto& c : cases) {
        Played run(script_of(c.lesson, c.by_hand));
        ASSERT_EQ(run.report().checks.size(), 1u) << c.name;
        const CheckResult& check = run.report().checks[0];
        EXPECT_GE(check.took, c.took_at_least) << c.name;
        EXPECT_LE(check.took, c.took_at_most) << c.name;
        if (*c.says == '\0') {
            EXPECT_TRUE(check.passed) << c.name << "\n" << run.failures();
            continue;
        }
        EXPECT_FALSE(check.passed) << c.name;
        ASSERT_EQ(run.report().failures.size(), 1u) << c.name;
        EXPECT_TRUE(starts_with(run.report().failures[0], c.says)) << c.name << "\n"
                                                                   << run.report().failures[0];
    }
}

// Dark over S watches forwards, the steps after it going on, and fails at the first sight of the
// lamp lit.
TEST(LampChecks, DarkOverATimeFailsAtTheFirstSightOfTheLampLit) {
    const struct {
        const char* name;
        std::string lesson;
        SimTime took_at_least;
        SimTime took_at_most;
        const char* says;  // the failure, if any
    } cases[] = {
        {"no alarm", "0 on\n5 expect-lamp dark over 3\n", 3000, 3000, ""},
        {"acknowledged", std::string(HIGH_ALARM) + "10 key f2\n11 expect-lamp dark over 4\n", 4000,
         4000, ""},
        {"flashing", std::string(HIGH_ALARM) + "10 expect-lamp dark over 3\n", 0, 700,
         "lesson:3: expected the lamp dark for the whole of 3 s from 10, got it lit at 1"},
        // The airspeed step after the watch is given while it looks: the alarm it sounds fails it.
        {"lit later", "0 on\n3 expect-lamp dark over 20\n5 airspeed 240 mph\n", 2000, 19000,
         "lesson:2: expected the lamp dark for the whole of 20 s from 3, got it lit at "},
    };
    for (const auto& c : cases) {
        Played run(script_of(c.lesson));
        ASSERT_EQ(run.report().checks.size(), 1u) << c.name;
        const CheckResult& check = run.report().checks[0];
        EXPECT_GE(check.took, c.took_at_least) << c.name;
        EXPECT_LE(check.took, c.took_at_most) << c.name;
        EXPECT_EQ(check.passed, *c.says == '\0') << c.name << "\n" << run.failures();
        if (*c.says == '\0') continue;
        ASSERT_EQ(run.report().failures.size(), 1u) << c.name;
        EXPECT_TRUE(starts_with(run.report().failures[0], c.says)) << c.name << "\n"
                                                                   << run.report().failures[0];
    }
}

// The main screen shows the bar's scale labels "0", "75" and "150" under the airspeed, whose big
// digits end at column 66: 75 mph is "75" at 22,3, 175 mph "175" at 0,3.
TEST(PlacedTextChecks, TheAirspeedIsNotTheScaleLabel) {
    const std::uint32_t mph75 = sensor_reading_for(75, UNIT_MPH).reading;
    Played run(
        script_of("0 on\n"
                  "3 wait-text 75 within 60\n"
                  "3 wait-text-at 22 3 75 within 60\n"
                  "3 expect-text-at 49 36 75\n",
                  {input_sensor(10000, mph75)}));
    ASSERT_EQ(run.report().checks.size(), 3u);
    EXPECT_EQ(run.report().failed, 0) << run.failures();
    // The plain wait is met at once by the label; the placed one waits for the airspeed.
    EXPECT_EQ(run.report().checks[0].took, 0u);
    EXPECT_GT(run.report().checks[1].took, 7000u);
    EXPECT_LT(run.report().checks[1].took, 20000u);
}

TEST(PlacedTextChecks, APlacedTextIsNoPieceOfALongerOne) {
    // At 20 s the flashing digits of 175 mph are on view.
    Played run(
        script_of("0 on\n3 airspeed 175 mph\n"
                  "20 expect-text 75\n"
                  "20 expect-text-at 0 3 175\n"
                  "20 expect-no-text-at 22 3 75\n"
                  "20 expect-text-at 49 36 75\n"
                  "20 expect-text-at 22 3 75\n"
                  "20 expect-text-at 0 0 75\n"
                  "20 expect-no-text-at 49 36 75\n"));
    EXPECT_EQ(run.report().passed, 4) << run.failures();
    ASSERT_EQ(run.report().failures.size(), 3u) << run.failures();
    EXPECT_EQ(run.report().failures[0],
              "lesson:7: expected the text \"75\" at 22,3 (its first cell's top-left, in any font, "
              "plain or inverted, not a piece of a longer text); it is drawn there (big), but as a "
              "piece of a longer text; there it shows \"175\" (big at 0,3); the text is drawn at "
              "49,36 (normal)");
    EXPECT_EQ(run.report().failures[1],
              "lesson:8: expected the text \"75\" at 0,0 (its first cell's top-left, in any font, "
              "plain or inverted, not a piece of a longer text); no text covers 0,0; the text is "
              "drawn at 49,36 (normal)");
    EXPECT_EQ(run.report().failures[2], "lesson:9: expected no \"75\" at 49,36, got it (normal)");
}

// The flight log menu: "*** DONE ***" highlighted first, VIEW LOG after one turn.
constexpr const char* LOG_MENU = "0 on\n3 key push\n4 key cw\n5 key push\n";

TEST(TextChecks, NoTextHoldsOnlyWhileTheTextIsNowhere) {
    Played run(script_of(std::string(LOG_MENU) + "6 expect-no-text MAIN MENU\n"
                                                 "6 expect-no-text FLIGHT T/O\n"
                                                 "6 expect-no-text VIEW LOG\n"
                                                 "6 expect-no-text DONE\n"));
    EXPECT_EQ(run.report().passed, 2);
    ASSERT_EQ(run.report().failures.size(), 2u);
    EXPECT_EQ(run.report().failures[0],
              "lesson:7: expected no \"VIEW LOG\" anywhere on the LCD, got it (normal at 0,16)");
    EXPECT_EQ(run.report().failures[1],
              "lesson:8: expected no \"DONE\" anywhere on the LCD, got it (normal inverted at "
              "41,8)");
}

TEST(TextChecks, SelectedIsTheHighlightedRowNotOneMerelyShown) {
    Played run(script_of(std::string(LOG_MENU) + "6 expect-selected *** DONE ***\n"
                                                 "6 expect-selected VIEW LOG\n"
                                                 "6 key cw\n"
                                                 "7 expect-selected VIEW LOG\n"
                                                 "7 expect-selected DONE\n"));
    EXPECT_EQ(run.report().passed, 2) << run.failures();
    ASSERT_EQ(run.report().failures.size(), 2u);
    EXPECT_TRUE(starts_with(run.report().failures[0],
                            "lesson:6: expected the text \"VIEW LOG\" shown inverted (selected) on "
                            "the LCD; it is there, but plain (normal at 0,16); it shows \"FLIGHT "
                            "LOG\""))
        << run.report().failures[0];
    EXPECT_NE(run.report().failures[1].find("\"*** DONE ***\" (normal at 9,8)"), std::string::npos)
        << run.report().failures[1];
}

// "wait-text VIEW LOG" is met by the row merely shown; "wait-selected" waits for the turn.
TEST(TextChecks, AWaitForTheSelectionWaitsForTheStudent) {
    const struct {
        const char* wait;
        const char* key_at;  // when the lesson's next key acts
    } cases[] = {
        {"6 wait-text VIEW LOG within 60\n", "6 key push"},
        {"6 wait-selected VIEW LOG within 60\n", "12 key push"},
    };
    for (const auto& c : cases) {
        Played run(
            script_of(std::string(LOG_MENU) + c.wait + "6 key push\n", {input_key(12000, KEY_CW)}));
        EXPECT_EQ(run.report().passed, 1) << c.wait << run.failures();
        const std::vector<std::string> inputs = run.inputs();
        EXPECT_NE(std::find(inputs.begin(), inputs.end(), c.key_at), inputs.end()) << c.wait;
    }
    Played never(script_of(std::string(LOG_MENU) + "6 wait-selected ERASE LOG within 5\n"));
    ASSERT_EQ(never.report().failures.size(), 1u);
    EXPECT_TRUE(starts_with(never.report().failures[0],
                            "lesson:5: waited 5 s in vain: expected the text \"ERASE LOG\" shown "
                            "inverted (selected) on the LCD; it is there, but plain (normal at "
                            "0,24)"))
        << never.report().failures[0];
    EXPECT_EQ(never.report().checks[0].took, 5000u);
}

// A word of a highlighted row is selected at its place; a row merely shown is not.
TEST(PlacedTextChecks, SelectedAtItsPlace) {
    Played run(script_of(std::string(LOG_MENU) + "6 expect-selected-at 9 8 *** DONE ***\n"
                                                 "6 expect-selected-at 41 8 DONE\n"
                                                 "6 expect-text-at 0 16 VIEW LOG\n"
                                                 "6 expect-selected-at 0 16 VIEW LOG\n"
                                                 "6 key cw\n"
                                                 "6 wait-selected-at 0 16 VIEW LOG within 5\n"
                                                 "6 wait-selected-at 9 8 *** DONE *** within 2\n"));
    EXPECT_EQ(run.report().passed, 4) << run.failures();
    ASSERT_EQ(run.report().failures.size(), 2u) << run.failures();
    EXPECT_EQ(run.report().failures[0],
              "lesson:8: expected the text \"VIEW LOG\" shown inverted (selected) at 0,16; it is "
              "there, but plain (normal); there it shows \"VIEW LOG\" (normal at 0,16)");
    EXPECT_TRUE(starts_with(run.report().failures[1],
                            "lesson:11: waited 2 s in vain: expected the text \"*** DONE ***\" "
                            "shown inverted (selected) at 9,8; it is there, but plain (normal); "))
        << run.report().failures[1];
}

}  // namespace
}  // namespace kv20::session
