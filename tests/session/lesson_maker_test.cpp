// Lessons made by doing them: the instructor's inputs and captions become a lesson whose waits
// hold for the student, and a student file that passes it.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <sstream>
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
            EXPECT_TRUE(bench.start_lesson("made.scenario"));
        }
    }
    Bench& bench;
    SimTime at;
    bool started = false;
};

// The student's inputs as written: "after LINE +D " left off each, which must name a caption or
// a wait of the lesson (the pairing checks that when the student is played).
std::vector<std::string> inputs_of(const std::string& student) {
    std::vector<std::string> inputs;
    std::istringstream lines(student);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        if (line.starts_with("after ")) {
            const auto plus = line.find(" +");
            line = line.substr(line.find(' ', plus + 2) + 1);
        }
        inputs.push_back(line);
    }
    return inputs;
}

struct Made {
    // The lesson is made from the start, or from just after the first input at or after start.
    explicit Made(const std::string& doing, std::optional<SimTime> start = std::nullopt) {
        Bench bench(pacer, files, script_of(doing));
        bench.stop_when_played = true;
        StartAt starter(bench, start.value_or(0));
        if (start) {
            bench.add_observer(&starter);
        } else {
            EXPECT_TRUE(bench.start_lesson("made.scenario"));
        }
        bench.run();
        EXPECT_TRUE(bench.stop_lesson());
        auto lesson_file = files.read("made.scenario");
        lesson = lesson_file ? *lesson_file : "";
        auto student_file = files.read("made.student");
        student = student_file ? *student_file : "";
    }
    // Plays the made lesson headless with the student's inputs less the one at skip (1-based,
    // 0: none left out).
    CheckReport play_without(std::size_t skip) {
        auto by_hand = load_student("made.student", files);
        EXPECT_TRUE(by_hand) << by_hand.error();
        if (!by_hand) return {};
        if (skip > 0) by_hand->erase(by_hand->begin() + static_cast<std::ptrdiff_t>(skip - 1));
        auto script = load_script("made.scenario", files);
        EXPECT_TRUE(script) << script.error();
        if (!script) return {};
        const Status paired = pair_student(*script, "made.student", std::move(*by_hand));
        EXPECT_TRUE(paired) << paired.error();
        InstantPacer player;
        Bench bench(player, files, std::move(*script));
        bench.stop_when_played = true;
        bench.run();
        return bench.session().report();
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
            const Status paired = pair_student(*script, "made.student", std::move(*by_hand));
            EXPECT_TRUE(paired) << paired.error();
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
    // Each input after the caption or wait before it, the power-up before any at its time.
    EXPECT_EQ(inputs_of(made.student),
              (std::vector<std::string>{"0 on", "key push", "key cw", "key push", "key f2",
                                        "sensor 1500"}));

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
    EXPECT_EQ(inputs_of(made.student),
              (std::vector<std::string>{"key cw", "key push", "key f2", "sensor 1500"}));
    const CheckReport report = made.play(true, 5'000);
    EXPECT_EQ(report.failed, 0) << (report.failures.empty() ? "" : report.failures.front());
    EXPECT_GE(report.passed, 2);
}

// Each wait the maker writes must come from the input it follows: a student who leaves that input
// out fails the lesson there. The lessons of instructors who found waits that did not.
struct MakingCase {
    const char* name;
    const char* doing;
    // Texts the lesson must not wait for, and steps it must hold.
    std::vector<std::string> never;
    std::vector<std::string> holds;
    // The student's inputs, 1-based, each of which the lesson must miss when it is left out.
    std::vector<std::size_t> missed;
};

const MakingCase MAKING_CASES[] = {
    // The distance counter passes 0.1 and 0.2 by itself; only the lamp tells the acknowledgement.
    {"AnAlarmAndItsAcknowledgement",
     "0 on\n3 say Set the airspeed to 90 mph and watch the alarm.\n5 airspeed 90 mph\n"
     "30 say Press F2 to acknowledge the alarm.\n31 key f2\n40 say\n",
     {"wait-text D "},
     {"wait-lamp flashing within 120", "wait-lamp steady-dark within 120"},
     {2, 3}},
    // The same, the key pressed in the lamp's dark half: it stays dark, and that is the check.
    {"AnAlarmAcknowledgedInTheLampsDarkHalf",
     "0 on\n3 say Set the airspeed to 90 mph and watch the alarm.\n5 airspeed 90 mph\n"
     "30 say Press F2 to acknowledge the alarm.\n31.6 key f2\n40 say\n",
     {"wait-text D "},
     {"wait-lamp flashing within 120", "wait-lamp steady-dark within 120"},
     {2, 3}},
    // The menu's marker is drawn like a letter p, which the flight screen's "mph" holds too.
    {"AStrayLetter",
     "0 on\n3 key push\n5 key cw\n7 key cw\n9 key cw\n11 key push\n15 say\n",
     {"wait-text p\n", "wait-selected p\n"},
     {},
     {2, 3, 4, 5, 6}},
    // Back on the flight screen from the menu: a student who never left it sees D  0.0 at once.
    {"TheScreenAStudentNeverLeft",
     "0 on\n3 key push\n6 key ccw\n8 key push\n12 say\n",
     {"wait-text D  0.0"},
     {},
     {2}},
};

class Making : public ::testing::TestWithParam<MakingCase> {};

TEST_P(Making, EveryWaitComesFromItsInput) {
    const MakingCase& c = GetParam();
    Made made(c.doing);
    SCOPED_TRACE(made.lesson + "--- student:\n" + made.student);
    for (const std::string& text : c.never)
        EXPECT_EQ(made.lesson.find(text), std::string::npos) << text;
    for (const std::string& step : c.holds)
        EXPECT_NE(made.lesson.find(step), std::string::npos) << step;
    const CheckReport whole = made.play_without(0);
    EXPECT_EQ(whole.failed, 0) << (whole.failures.empty() ? "" : whole.failures.front());
    for (const std::size_t skip : c.missed) {
        const CheckReport short_one = made.play_without(skip);
        EXPECT_GT(short_one.failed, 0) << "the student without input " << skip << " passes";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Making, ::testing::ValuesIn(MAKING_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const MakingCase& c, std::ostream* os) {
    *os << c.name;
}

// A caption pasted with control characters is made into one the loader takes: the lesson plays.
TEST(LessonMaker, ACaptionWithControlCharactersStillMakesALessonThatLoads) {
    InstantPacer pacer;
    MemoryFiles files;
    Bench bench(pacer, files, script_of("0 on\n3 key push\n"));
    bench.stop_when_played = true;
    ASSERT_TRUE(bench.start_lesson("made.scenario"));
    bench.lesson_caption("Push\xc2\x85 the\a knob\x1b[31m now\tplease");
    bench.run();
    ASSERT_TRUE(bench.stop_lesson());
    auto script = load_script("made.scenario", files);
    ASSERT_TRUE(script) << script.error();
    EXPECT_NE(files.texts["made.scenario"].find(" say Push the knob[31m now please\n"),
              std::string::npos)
        << files.texts["made.scenario"];
}

// The names are taken when the files are written: a lesson or a student that appeared meanwhile
// is kept, and both files take the next number free for both.
TEST(LessonMaker, ANameTakenWhileMakingMovesThePairToTheNextFreeNumber) {
    InstantPacer pacer;
    MemoryFiles files;
    Bench bench(pacer, files, script_of("0 on\n3 key push\n"));
    bench.stop_when_played = true;
    ASSERT_TRUE(bench.start_lesson("kv20-lesson-1.scenario"));
    files.files["kv20-lesson-1.scenario"] = "mine\n";
    files.files["kv20-lesson-2.student"] = "also mine\n";
    bench.run();
    ASSERT_TRUE(bench.stop_lesson());
    EXPECT_EQ(bench.lesson_path(), "kv20-lesson-3.scenario");
    EXPECT_EQ(files.files["kv20-lesson-1.scenario"], "mine\n");
    EXPECT_EQ(files.files["kv20-lesson-2.student"], "also mine\n");
    EXPECT_FALSE(files.texts.contains("kv20-lesson-2.scenario"));
    EXPECT_TRUE(files.texts.contains("kv20-lesson-3.scenario"));
    EXPECT_TRUE(files.texts.contains("kv20-lesson-3.student"));
}

// A folder that cannot take the files is found before any work is done; a save that fails at
// the end keeps the lesson, which saves elsewhere.
TEST(LessonMaker, NothingMadeIsLostToAFolderThatCannotTakeIt) {
    InstantPacer pacer;
    MemoryFiles files;
    files.refused["locked"] = "Permission denied";
    Bench bench(pacer, files, script_of("0 on\n3 key push\n"));
    bench.stop_when_played = true;
    const Status refused = bench.start_lesson("locked/kv20-lesson-1.scenario");
    EXPECT_EQ(refused.error(), "cannot make files in locked: Permission denied");
    EXPECT_FALSE(bench.making_lesson());

    ASSERT_TRUE(bench.start_lesson("full/kv20-lesson-1.scenario"));
    files.refused["full/kv20-lesson-1.scenario"] = "No space left on device";
    bench.run();
    const Status failed = bench.stop_lesson();
    EXPECT_EQ(failed.error(), "cannot write full/kv20-lesson-1.scenario: No space left on device");
    EXPECT_TRUE(bench.lesson_unsaved());
    ASSERT_TRUE(bench.save_lesson("elsewhere/kv20-lesson-1.scenario"));
    EXPECT_FALSE(bench.lesson_unsaved());
    EXPECT_NE(files.texts["elsewhere/kv20-lesson-1.scenario"].find("wait-text MAIN MENU"),
              std::string::npos);
    EXPECT_TRUE(files.texts.contains("elsewhere/kv20-lesson-1.student"));
}

}  // namespace
}  // namespace kv20::session
