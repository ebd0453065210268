// A student stuck at a lesson's wait: the hints the lesson gives after a while, where they are
// shown, and where the outcome notes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "lcd_text/lcd_words.h"
#include "native/headless.h"
#include "played_scripts.h"
#include "session/bench.h"
#include "session/run.h"
#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

// Two hints for one wait: the first after 20 s, the second after 40 s of it.
const std::string LESSON =
    "0 on\n"
    "3 say Push the knob to open the main menu.\n"
    "3 hint 40 Still nothing? Enter on the keyboard pushes the knob.\n"
    "3 hint 20 Push the knob itself, in the middle, once.\n"
    "3 wait-text EXIT within 60\n"
    "3 say Well done.\n";

// What a student saw in the caption's place: the time, whether it was a hint, the text.
using Shown = std::tuple<SimTime, bool, std::string>;

struct Watched {
    std::vector<Shown> shown;
    CheckReport report;
    std::string recording;
};

Watched play(const std::string& lesson, const std::string& student) {
    InstantPacer pacer;
    MemoryFiles files;
    Instrument in{};
    Bench bench(pacer, files, in, script_of(lesson, student_of(student)));
    bench.stop_when_played = true;
    EXPECT_TRUE(bench.start_recording("run.kv20"));
    struct Eyes : BenchObserver {
        explicit Eyes(const Bench& b) : bench(b) {}
        void caption_changed(const std::string& c) override {
            shown.emplace_back(bench.now(), false, c);
        }
        void hint_shown(const std::string& h) override { shown.emplace_back(bench.now(), true, h); }
        const Bench& bench;
        std::vector<Shown> shown;
    } eyes(bench);
    bench.add_observer(&eyes);
    bench.run();
    bench.remove_observer(&eyes);
    return {eyes.shown, bench.session().report(), files.texts["run.kv20"]};
}

TEST(Hints, AStuckStudentSeesThemInTurnAndTheCaptionComesBackOnceTheWaitIsMet) {
    const std::string asked = "Push the knob to open the main menu.";
    const std::string first = "Push the knob itself, in the middle, once.";
    const std::string second = "Still nothing? Enter on the keyboard pushes the knob.";
    const struct {
        const char* name;
        const char* student;
        std::vector<Shown> shown;
        int passed;
        std::vector<SimTime> hints_at;  // as the wait's check notes them
    } cases[] = {
        // Done before the first hint's time: no hint.
        {"quick",
         "after 2 +5 key push\n",
         {{3000, false, asked}, {8000, false, "Well done."}},
         1,
         {}},
        // Stuck for half a minute: the first hint at 23 s, the caption back when the menu opens.
        {"slow",
         "after 2 +30 key push\n",
         {{3000, false, asked},
          {23000, true, first},
          {33000, false, asked},
          {33000, false, "Well done."}},
         1,
         {23000}},
        // Never: both hints, then the wait fails after its minute and the lesson goes on.
        {"never",
         "",
         {{3000, false, asked},
          {23000, true, first},
          {43000, true, second},
          {63000, false, asked},
          {63000, false, "Well done."}},
         0,
         {23000, 43000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Watched w = play(LESSON, c.student);
        EXPECT_EQ(w.shown, c.shown);
        EXPECT_EQ(w.report.passed, c.passed);
        ASSERT_EQ(w.report.checks.size(), 1u);
        std::vector<SimTime> noted;
        for (const ShownHint& h : w.report.checks[0].hints) {
            noted.push_back(h.at);
            EXPECT_EQ(h.line, h.at == 43000 ? 3 : 4);
        }
        EXPECT_EQ(noted, c.hints_at);
    }
}

// A recording of a lesson with a hint shows the hint where it was, marked, and replays the same
// captions.
TEST(Hints, ARecordingKeepsTheHintAsTheCaptionItWas) {
    const Watched w = play(LESSON, "after 2 +30 key push\n");
    const std::string& recording = w.recording;
    EXPECT_NE(recording.find("\n23 say Push the knob itself, in the middle, once.  # a hint\n"
                             "33 key push\n33 say Push the knob to open the main menu.\n"),
              std::string::npos)
        << recording;
    std::vector<std::string> replayed;
    RunHooks hooks;
    hooks.caption = [&](SimTime t, const std::string& c) {
        replayed.push_back(format_time(t) + " " + c);
    };
    MemoryFiles files;
    play_script(script_of(recording), hooks, files);
    std::vector<std::string> seen;
    for (const auto& [t, hint, text] : w.shown) seen.push_back(format_time(t) + " " + text);
    EXPECT_EQ(replayed, seen);
}

TEST(Hints, AreWrittenAsTheFormatSaysOrRefusedWithTheReason) {
    const struct {
        const char* text;
        const char* says;  // empty: read
    } cases[] = {
        {"3 hint 20 Push the knob.\n3 wait-text EXIT\n", ""},
        {"3 hint 2.5 Push \\#1.\n3 wait-lamp flashing\n", ""},
        {"3 hint\n3 wait-text EXIT\n", "hint needs a time and a text"},
        {"3 hint 20\n3 wait-text EXIT\n", "hint needs its text"},
        {"3 hint 0 Push.\n3 wait-text EXIT\n", "hint needs a time above 0"},
        {"3 hint soon Push.\n3 wait-text EXIT\n", "bad hint time"},
        {"3 hint 20 Push\x07.\n3 wait-text EXIT\n", "hint takes printable text; \\x07 is not"},
    };
    for (const auto& c : cases) {
        const ParseResult parsed = parse_scenario(c.text);
        if (std::string(c.says).empty()) {
            ASSERT_FALSE(parsed.error) << c.text << parsed.error->what;
            // Read back as written.
            EXPECT_EQ(format_step(parsed.steps[0]) + "\n",
                      std::string(c.text).substr(0, std::string(c.text).find('\n') + 1));
            continue;
        }
        ASSERT_TRUE(parsed.error) << c.text;
        EXPECT_EQ(parsed.error->what.substr(0, std::string(c.says).size()), c.says)
            << parsed.error->what;
    }
    // A hint with no wait after it could never show: the file is refused before it plays.
    TempFolder dir;
    MemoryFiles files;
    const auto loaded =
        load_script_text("late.scenario", "0 on\n3 wait-text EXIT\n4 hint 9 X\n", files);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(),
              "late.scenario:3: a hint is for the wait after it, and no wait follows it");
}

// Headless, with a student's file, the hints change nothing; the output and the report say where
// they were shown.
TEST(Hints, HeadlessAndTheReportNoteEachHintShown) {
    TempFolder dir;
    const std::string lesson = dir.write("menu.scenario", LESSON);
    const std::string student = dir.write("slow.student", "after 2 +30 key push\n");
    HeadlessOptions options;
    options.student_paths = {student};
    options.report_path = dir.path("report.xml");
    std::ostringstream out, err;
    EXPECT_EQ(run_headless(std::vector<std::string>{lesson}, options, out, err), EXIT_ALL_HELD)
        << err.str();
    EXPECT_EQ(out.str(), lesson +
                             ":4: hint shown at 23 while line 5 waited: Push the knob itself, in "
                             "the middle, once.\nscenario: 1 passed, 0 failed\n");
    const std::string xml = dir.read("report.xml");
    EXPECT_NE(xml.find(":5 wait-text\" classname=\"" + lesson +
                       "\" time=\"30.000\">\n      <system-out>hint shown at 23 (line 4): Push "
                       "the knob itself, in the middle, once.\n</system-out>\n    </testcase>\n"),
              std::string::npos)
        << xml;
}

// A failed check told to the student: what was asked (the caption on view, not a hint standing
// in for it) and what the instrument showed, without fonts, places or pixels.
TEST(ForStudents, EachFailureInOneSentenceNamingTheCaption) {
    const struct {
        const char* lesson;
        const char* sentence;
    } cases[] = {
        {"0 on\n3 say Push the knob to open the main menu.\n3 hint 5 Push it.\n"
         "3 wait-text EXIT within 10\n",
         "At \"Push the knob to open the main menu.\", the lesson waited 10 s for \"EXIT\"; the "
         "screen showed Airspeed 0 mph."},
        {"0 on\n3 wait-selected VIEW LOG within 2\n",
         "The lesson waited 2 s for \"VIEW LOG\" to be highlighted; the screen showed Airspeed 0 "
         "mph."},
        {"0 on\n3 say Watch the lamp.\n3 wait-lamp flashing within 2\n",
         "At \"Watch the lamp.\", the lesson waited 2 s for the alarm lamp to be flashing; it was "
         "dark."},
        {"0 say Look.\n1 expect-text mph\n",
         "At \"Look.\", the screen did not show \"mph\"; the screen was blank."},
        {"0 on\n3 key push\n4 expect-no-text EXIT\n", "The screen still showed \"EXIT\"."},
        {"0 on\n3 expect-lamp lit\n", "The alarm lamp was not lit when it should be."},
    };
    for (const auto& c : cases) {
        const Watched w = play(c.lesson, "");
        ASSERT_EQ(w.report.failed, 1) << c.lesson;
        const auto failed = std::find_if(w.report.checks.begin(), w.report.checks.end(),
                                         [](const CheckResult& r) { return !r.passed; });
        EXPECT_EQ(failed->for_student, c.sentence) << c.lesson;
    }
}

TEST(ForStudents, TheOutcomeLineSaysHowTheLessonWentAndWhereItFirstWentWrong) {
    const Watched passed = play(LESSON, "after 2 +5 key push\n");
    EXPECT_EQ(outcome_line(passed.report, true), "Lesson passed: 1 of 1 checks");
    const Watched stuck = play(LESSON + "70 expect-lamp dark\n", "");
    EXPECT_EQ(outcome_line(stuck.report, true),
              "Lesson ended: 1 of 2 checks passed, first problem at step \"Push the knob to open "
              "the main menu.\"");
    const Watched plain = play("0 on\n3 expect-lamp lit\n", "");
    EXPECT_EQ(outcome_line(plain.report, false),
              "Scenario ended: 0 of 1 checks passed, first problem at line 2");
}

// A demonstration taken over ends where it stands: what it checked so far is its report, the
// steps still to come are not played, and the instrument goes on as it was.
TEST(TakeOver, EndsTheFileAndLeavesTheInstrumentAsItIs) {
    InstantPacer pacer;
    MemoryFiles files;
    Instrument in{};
    Bench bench(pacer, files, in,
                script_of("0 on\n3 expect-lamp dark\n4 key push\n6 key cw\n9 expect-text EXIT\n"
                          "9 say never shown\n"));
    bench.stop_when_played = true;
    struct Hand : BenchObserver {
        explicit Hand(Bench& b) : bench(b) {}
        void frame_changed(const LcdFrame&) override {
            if (bench.now() < 4000 || taken) return;
            taken = true;
            bench.take_over();
        }
        void scenario_done(const CheckReport& r) override { report = r; }
        Bench& bench;
        bool taken = false;
        CheckReport report;
    } hand(bench);
    bench.add_observer(&hand);
    bench.run();
    bench.remove_observer(&hand);
    EXPECT_TRUE(hand.taken);
    EXPECT_EQ(hand.report.passed, 1);
    EXPECT_EQ(hand.report.failed, 0);
    EXPECT_EQ(bench.session().caption(), "");
    // Still in the menu the push opened, the turn at 6 s never given.
    EXPECT_NE(lcd_words(in, bench.shown_frame()).find("MAIN MENU: EXIT MENU"), std::string::npos)
        << lcd_words(in, bench.shown_frame());
}

// Trying a step again: the lesson's file with the inputs given before the caption began replays
// to exactly the instrument of that moment, and the student goes on from there.
TEST(TryAgain, ReplaysToTheCaptionsStartAndTheStepCanBeDoneRightThen) {
    const std::string lesson =
        "0 on\n3 say Push the knob.\n3 wait-text EXIT within 60\n"
        "3 say Turn to FLIGHT LOG and push.\n3 wait-text VIEW LOG within 20\n3 say Done.\n";
    struct Run {
        CheckReport report;
        std::vector<Step> given;
        SimTime second_caption = 0;
        std::size_t before = 0;
        std::vector<std::pair<SimTime, LcdFrame>> frames;
        LcdFrame at(SimTime t) const {
            LcdFrame f{};
            for (const auto& [when, frame] : frames)
                if (when <= t) f = frame;
            return f;
        }
    };
    const auto play_lesson = [](Script script, SimTime quick_until = 0) {
        InstantPacer pacer;
        MemoryFiles files;
        Instrument in{};
        Bench bench(pacer, files, in, std::move(script));
        bench.stop_when_played = true;
        if (quick_until != 0) bench.play_quickly_until(quick_until);
        struct Eyes : BenchObserver {
            Eyes(const Bench& b, Run& r) : bench(b), run(r) {}
            void frame_changed(const LcdFrame& f) override {
                run.frames.emplace_back(bench.now(), f);
            }
            void caption_changed(const std::string& c) override {
                if (!c.starts_with("Turn")) return;
                run.second_caption = bench.session().caption_since();
                run.before = bench.session().inputs_before_caption();
            }
            const Bench& bench;
            Run& run;
        };
        Run run;
        Eyes eyes(bench, run);
        bench.add_observer(&eyes);
        bench.run();
        bench.remove_observer(&eyes);
        run.report = bench.session().report();
        run.given = bench.session().given_by_hand();
        return run;
    };
    // The student turns the wrong way and pushes: the menu closes, the step cannot be done.
    const Run first = play_lesson(script_of(
        lesson, student_of("after 2 +2 key push\nafter 4 +1 key ccw\nafter 4 +2 key push\n")));
    EXPECT_EQ(first.report.failed, 1);
    ASSERT_GT(first.second_caption, 0u);
    ASSERT_EQ(first.given.size(), 3u);
    // Again from that caption: the instrument as it was then, and this time the right way.
    Script again = try_again_script(script_of(lesson), first.given, first.before);
    ASSERT_EQ(again.by_hand.size(), 1u);  // the push that opened the menu, before the caption
    for (Step& s : student_of("after 4 +1 key cw\nafter 4 +2 key push\n")) {
        s.time += first.second_caption;
        s.set_anchor(0);
        again.by_hand.push_back(std::move(s));
    }
    const Run second = play_lesson(std::move(again), first.second_caption);
    EXPECT_EQ(second.second_caption, first.second_caption);
    EXPECT_EQ(second.at(first.second_caption), first.at(first.second_caption));
    EXPECT_EQ(second.report.failed, 0);
    EXPECT_EQ(second.report.passed, 2);
}

// A student's file that tries the step again: the same run plays on from the caption, the
// student's later steps follow from there, and the report counts the check of that step as tried
// twice; the outcome says it passed after trying again. A try-again with no caption on view, or
// in a run that is not a lesson, changes nothing.
TEST(TryAgain, AStudentsTryAgainPlaysOnFromTheCaptionAndTheReportCountsTheAttempts) {
    const std::string lesson =
        "0 on\n3 say Push the knob.\n3 wait-text EXIT within 60\n"
        "3 say Turn to FLIGHT LOG and push.\n3 wait-text VIEW LOG within 20\n3 say Done.\n";
    MemoryFiles files;
    std::vector<std::pair<SimTime, std::string>> captions;
    RunHooks hooks;
    hooks.caption = [&](SimTime t, const std::string& c) { captions.emplace_back(t, c); };
    const Replay tried =
        play_script(script_of(lesson, student_of("after 2 +2 key push\nafter 4 +1 key ccw\n"
                                                 "after 4 +2 key push\nafter 4 +4 try-again\n"
                                                 "after 4 +5 key cw\nafter 4 +6 key push\n")),
                    hooks, files);
    EXPECT_EQ(tried.report.failed, 0);
    ASSERT_EQ(tried.report.checks.size(), 2u);
    EXPECT_EQ(tried.report.checks[0].attempts, 1);  // before the caption tried again
    EXPECT_EQ(tried.report.checks[1].attempts, 2);
    EXPECT_EQ(tried.report.tries, 1);
    EXPECT_EQ(outcome_line(tried.report, true, tried.report.tries > 0),
              "Lesson passed after trying again: 2 of 2 checks");
    // The captions as the student lived them: the step's caption once more after the try, and
    // the time never goes back.
    std::vector<std::string> said;
    for (std::size_t i = 0; i < captions.size(); ++i) {
        said.push_back(captions[i].second);
        if (i > 0) {
            EXPECT_GE(captions[i].first, captions[i - 1].first) << captions[i].second;
        }
    }
    EXPECT_EQ(said, (std::vector<std::string>{"Push the knob.", "Turn to FLIGHT LOG and push.",
                                              "Turn to FLIGHT LOG and push.", "Done."}));
    // The same student without the try: the wait fails once.
    const Replay stuck =
        play_script(script_of(lesson, student_of("after 2 +2 key push\nafter 4 +1 key ccw\n"
                                                 "after 4 +2 key push\n")),
                    {}, files);
    EXPECT_EQ(stuck.report.failed, 1);
    EXPECT_EQ(stuck.report.checks[1].attempts, 1);
    EXPECT_EQ(stuck.report.tries, 0);
    // Before any caption a try-again does nothing.
    const Replay early = play_script(
        script_of(lesson, student_of("1 try-again\nafter 2 +2 key push\nafter 4 +1 key cw\n"
                                     "after 4 +2 key push\n")),
        {}, files);
    EXPECT_EQ(early.report.failed, 0);
    EXPECT_EQ(early.report.tries, 0);
}

}  // namespace
}  // namespace kv20::session
