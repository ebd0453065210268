// Lessons made by doing them: the instructor's inputs and captions become a lesson whose waits
// hold for the student, and a student file that passes it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "played_scripts.h"
#include "session/bench.h"
#include "session/script_loader.h"

namespace kv20::session {
namespace {

// The instructor's hands, played on the simulated clock while the lesson is made from t = 0.
constexpr const char* DOING = R"(0 on
3 say Push the knob to open the main menu.
4 key push
6 say Turn to FLIGHT LOG and open it.
7 key cw
8 key push
10 key f2
11 sensor 1500
14 say Turn the knob once: nothing to see.
15 say
)";

// Starts making the lesson just after the first input at or after a time.
struct StartAt : BenchObserver {
    StartAt(Bench& bench, SimTime at) : bench(bench), at(at) {}
    void input_given(const Step& input) override {
        if (!bench.making_lesson() && !started && input.time >= at) {
            started = true;
            bench.start_lesson("made.scenario");
        }
    }
    Bench& bench;
    SimTime at;
    bool started = false;
};

struct Made {
    // The lesson is made from the start, or from just after the first input at or after start.
    explicit Made(const std::string& doing, std::optional<SimTime> start = std::nullopt) {
        Bench bench(pacer, files, script_of(doing));
        bench.stop_when_played = true;
        StartAt starter(bench, start.value_or(0));
        if (start) {
            bench.add_observer(&starter);
        } else {
            bench.start_lesson("made.scenario");
        }
        bench.run();
        EXPECT_TRUE(bench.stop_lesson());
        auto lesson_file = files.read("made.scenario");
        lesson = lesson_file ? *lesson_file : "";
        auto student_file = files.read("made.student");
        student = student_file ? *student_file : "";
    }
    // Plays the made lesson headless, with the student's inputs moved on by late.
    CheckReport play(bool with_student, SimTime late = 0) {
        auto script = load_script("made.scenario", files);
        EXPECT_TRUE(script) << script.error();
        if (!script) return {};
        if (with_student) {
            auto by_hand = load_student("made.student", files);
            EXPECT_TRUE(by_hand) << by_hand.error();
            for (Step& s : *by_hand) s.time += late;
            script->by_hand = std::move(*by_hand);
        }
        InstantPacer player;
        Bench bench(player, files, std::move(*script));
        bench.stop_when_played = true;
        bench.run();
        return bench.session().report();
    }
    InstantPacer pacer;
    MemoryFiles files;
    std::string lesson;
    std::string student;
};

TEST(LessonMaker, EachInputWaitsForWhatItMadeAppearAndTheStudentFilePassesIt) {
    Made made(DOING);
    SCOPED_TRACE(made.lesson);
    EXPECT_NE(made.lesson.find("3 say Push the knob to open the main menu.\n"), std::string::npos);
    EXPECT_NE(made.lesson.find("\n15 say\n"), std::string::npos);
    // A new screen's title, the text a turn brought, the newly highlighted row; a slider move on
    // a screen that does not show the speed earns no wait.
    EXPECT_NE(made.lesson.find("\n4 wait-text MAIN MENU within 120\n"), std::string::npos);
    EXPECT_NE(made.lesson.find("\n8 wait-text FLIGHT LOG within 120\n"), std::string::npos);
    EXPECT_NE(made.lesson.find("\n10 wait-selected "), std::string::npos);
    EXPECT_EQ(made.lesson.find("\n11 "), std::string::npos);
    EXPECT_EQ(made.student.substr(made.student.find('\n') + 1),
              "0 on\n4 key push\n7 key cw\n8 key push\n10 key f2\n11 sensor 1500\n");

    const CheckReport passed = made.play(true);
    EXPECT_EQ(passed.failed, 0) << (passed.failures.empty() ? "" : passed.failures.front());
    EXPECT_GE(passed.passed, 4);
    // A student who takes longer is waited for at every step.
    const CheckReport late = made.play(true, 20'000);
    EXPECT_EQ(late.failed, 0) << (late.failures.empty() ? "" : late.failures.front());
    EXPECT_EQ(late.passed, passed.passed);
    // Without a student nothing the waits look for comes: they hold, and fail in the end.
    const CheckReport alone = made.play(false);
    EXPECT_EQ(alone.passed, 0);
    EXPECT_EQ(alone.failed, passed.passed);
}

TEST(LessonMaker, WhatWasGivenBeforeTheMakingSetsTheInstrumentUpInTheLessonItself) {
    Made made(DOING, 4'000);
    SCOPED_TRACE(made.lesson);
    // The power-up and the first push are the lesson's own; the student starts at the turn.
    EXPECT_NE(made.lesson.find("\n0 on\n4 key push\n"), std::string::npos);
    EXPECT_EQ(made.lesson.find("3 say"), std::string::npos);
    EXPECT_EQ(made.student.substr(made.student.find('\n') + 1),
              "7 key cw\n8 key push\n10 key f2\n11 sensor 1500\n");
    const CheckReport report = made.play(true, 5'000);
    EXPECT_EQ(report.failed, 0) << (report.failures.empty() ? "" : report.failures.front());
    EXPECT_GE(report.passed, 2);
}

}  // namespace
}  // namespace kv20::session
