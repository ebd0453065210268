// The checks a lesson needs beyond "the LCD shows TEXT": the alarm lamp over time (lit, dark,
// flashing, and waits for each), a text that must be gone, and the highlighted row or value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "measure/sensor_reading.h"
#include "played_scripts.h"
#include "session/bench.h"
#include "session/headless.h"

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

}  // namespace
}  // namespace kv20::session
