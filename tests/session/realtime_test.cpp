// A host that plays the session on a real-time clock, as the window does, with a fake clock the
// test moves: the user's inputs come at arbitrary moments, at any rate, during the splash, while
// off and while running. Recording them and replaying the file headless gives the same lines and
// the same LCD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "native/disk_files.h"
#include "native/headless.h"
#include "screens/screens.h"
#include "session/bench.h"
#include "session/recorder.h"
#include "session/session.h"
#include "session_files.h"

namespace kv20::session {
namespace {

using test_files::TempFolder;

// Something the user does at a moment of real time (ms since the window opened).
struct Action {
    std::uint64_t real_ms;
    Step input;
};

// The window's side, without the window: a real-time pacer whose clock the test moves. While the
// bench waits, the user's inputs arrive at their moments and go to the bench as the window's
// handlers give them; past the end it stops recording at the first rest on a tick and closes.
class FakeWindow : public Pacer, public BenchObserver {
  public:
    FakeWindow(double rate, std::vector<Action> actions, std::uint64_t real_end, RunFiles& files)
        : actions_(std::move(actions)), real_end_(real_end), bench(*this, files) {
        bench.set_rate(rate);
        bench.add_observer(this);
        bench.add_observer(&log_);
    }

    // When the recording is started, by real time; 0 starts it with the window.
    std::uint64_t record_from_ms = 0;
    std::string record_path;
    // What the window showed when the recording ended.
    std::vector<std::string> lines_at_end;
    LcdFrame shown_at_end{};
    std::uint64_t splash_frames = 0;

    Clock clock() const override { return Clock::real; }
    std::uint64_t real_ms() override { return real_ms_; }

    // Real time moves on to the next input or to the deadline, whichever comes first.
    void wait(std::uint64_t deadline) override {
        if (next_ < actions_.size() && actions_[next_].real_ms <= deadline) {
            const Action& a = actions_[next_++];
            real_ms_ = std::max(real_ms_, a.real_ms);
            start_recording_if_due();
            bench.give(a.input);
            return;
        }
        if (real_ms_ >= real_end_ && bench.session().resting_on_tick()) return end();
        real_ms_ = std::max(real_ms_, deadline);
        start_recording_if_due();
    }

    void presented(SimTime, const LcdFrame&) override {
        if (bench.state() == PowerState::starting) ++splash_frames;
    }
    void clock_changed() override {
        if (stopping_ && !bench.recording()) note_end();
    }

  private:
    void start_recording_if_due() {
        if (recording_started_ || real_ms_ < record_from_ms) return;
        recording_started_ = true;
        const Status started = bench.start_recording(record_path);
        EXPECT_TRUE(started) << started.error();
    }

    // Resting on a tick, the recording stops at once and the bench closes at the next wait.
    void end() {
        if (ended_) return bench.close();
        stopping_ = true;
        bench.stop_recording();
        note_end();
    }

    void note_end() {
        if (ended_) return;
        ended_ = true;
        lines_at_end = log_.lines;
        shown_at_end = bench.shown_frame();
    }

    LineLog log_;
    std::vector<Action> actions_;
    std::size_t next_ = 0;
    std::uint64_t real_ms_ = 0;
    std::uint64_t real_end_;
    bool recording_started_ = false;
    bool stopping_ = false;
    bool ended_ = false;

  public:
    // Made last: it asks the clock above for the time.
    Bench bench;
};

// Random user inputs over the first seconds; ON comes early, and sometimes again and OFF.
std::vector<Action> user_inputs(std::uint32_t seed, std::uint64_t span_ms) {
    std::mt19937 random(seed);
    std::vector<Action> actions;
    actions.push_back({static_cast<std::uint64_t>(random() % 400), input_on(0)});
    for (int i = 0; i < 60; ++i) {
        const std::uint64_t at = random() % span_ms;
        const unsigned kind = random() % 20;
        Step s;
        if (kind < 10) {
            s = input_key(0, static_cast<KeyEvent>(KEY_PUSH + random() % 5));
        } else if (kind < 15) {
            s = input_sensor(0, random() % 1400);
        } else if (kind < 17) {
            s = input_keyfast(0, random() % 2 == 0);
        } else if (kind < 18) {
            s = input_calibrate(0, random() % 2 == 0);
        } else if (kind < 19) {
            s = input_on(0);
        } else {
            s = input_off(0);
        }
        actions.push_back({at, s});
    }
    std::stable_sort(actions.begin(), actions.end(),
                     [](const Action& a, const Action& b) { return a.real_ms < b.real_ms; });
    return actions;
}

Replay replay(const std::string& path, RunFiles& files) {
    auto script = load_script(path, files);
    EXPECT_TRUE(script) << script.error();
    if (!script) return {};
    RunHooks hooks;
    hooks.keep_lines = true;
    return play_script(std::move(*script), hooks, files);
}

class RecordThenReplay : public ::testing::TestWithParam<double> {};

// A recording on the disk, with its end picture, and the same run recorded into memory, as the
// web page keeps it for its downloads: the same text, and both replay what the window showed.
TEST_P(RecordThenReplay, TheFileGivesTheLinesAndTheScreenTheWindowShowed) {
    const double rate = GetParam();
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        TempFolder dir;
        DiskFiles disk;
        const std::uint64_t span = static_cast<std::uint64_t>(12000 / rate);
        FakeWindow window(rate, user_inputs(seed, span), span + 500, disk);
        window.record_path = dir.path("session.scenario");
        // Every other run starts recording only after the window has been in use for a while.
        window.record_from_ms = seed % 2 == 0 ? span / 3 : 0;
        window.bench.run();
        ASSERT_FALSE(window.lines_at_end.empty()) << "seed " << seed;

        const Replay r = replay(window.record_path, disk);
        EXPECT_EQ(r.lines, window.lines_at_end) << "seed " << seed << "\n"
                                                << dir.read("session.scenario");
        EXPECT_EQ(r.shown, window.shown_at_end) << "seed " << seed;
        EXPECT_EQ(r.report.failed, 0) << "seed " << seed;
        EXPECT_EQ(r.report.passed, 2) << "seed " << seed;

        MemoryFiles memory;
        FakeWindow same(rate, user_inputs(seed, span), span + 500, memory);
        same.record_path = "session.scenario";
        same.record_from_ms = window.record_from_ms;
        same.bench.run();
        EXPECT_EQ(memory.texts["session.scenario"], dir.read("session.scenario"))
            << "seed " << seed;
        EXPECT_EQ(memory.pictures["session-end.pbm"], window.shown_at_end) << "seed " << seed;
        const Replay whole = replay("session.scenario", memory);
        EXPECT_EQ(whole.lines, window.lines_at_end) << "seed " << seed;
        EXPECT_EQ(whole.report.failed, 0) << "seed " << seed;
        EXPECT_EQ(whole.report.passed, 2) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, RecordThenReplay, ::testing::Values(1.0, 10.0, 60.0));

TEST(RealTime, AnInputWhileTheClockStandsOnATickActsAtOnceWithThatTime) {
    // Off, the clock stands on the tick of 0.2 s until 0.3 s comes: ON at 0.25 s real acts at
    // once as a step of 0.2 s. Running, the push at 5.05 s real finds the instrument resting on
    // the tick of 5.0 s.
    DiskFiles disk;
    FakeWindow window(1.0, {{250, input_on(0)}, {5050, input_key(0, KEY_PUSH)}}, 6000, disk);
    TempFolder dir;
    window.record_path = dir.path("r.scenario");
    window.bench.run();
    const auto inputs = window.bench.inputs_so_far();
    ASSERT_TRUE(inputs) << inputs.error();
    ASSERT_EQ(inputs->size(), 2u);
    EXPECT_EQ((*inputs)[0].time, 200u);
    EXPECT_EQ((*inputs)[1].time, 5000u);
    EXPECT_EQ(window.bench.instrument().current_screen, screen_main_menu);
    EXPECT_EQ(window.splash_frames, 80u);
    const std::string text = dir.read("r.scenario");
    EXPECT_NE(text.find("\n0.2 on\n5 key push\n"), std::string::npos) << text;
    EXPECT_NE(text.find("6 expect-screen r-end.pbm\n"), std::string::npos) << text;
}

TEST(RealTime, AnInputDuringTheSplashWaitsForItsTickAndTheNextFrame) {
    // Splash frames end every 30 ms from ON at 0. During the frame that ends at 1.02 s the clock
    // stands at 0.99 s: a push then is stamped 1.0 s and reaches the latch as that frame ends,
    // where a replay gives a step of 1.0 s too.
    DiskFiles disk;
    FakeWindow window(1.0, {{0, input_on(0)}, {1000, input_key(0, KEY_PUSH)}}, 4000, disk);
    TempFolder dir;
    window.record_path = dir.path("r.scenario");
    struct GivenAt : BenchObserver {
        Bench* bench = nullptr;
        std::vector<SimTime> times;
        void input_given(const Step&) override { times.push_back(bench->now()); }
    } given_at;
    given_at.bench = &window.bench;
    window.bench.add_observer(&given_at);
    window.bench.run();
    ASSERT_EQ(given_at.times.size(), 2u);
    const auto inputs = window.bench.inputs_so_far();
    ASSERT_TRUE(inputs) << inputs.error();
    ASSERT_EQ(inputs->size(), 2u);
    EXPECT_EQ((*inputs)[1].time, 1000u);
    EXPECT_EQ(given_at.times[1], 1020u);
    EXPECT_EQ(window.bench.instrument().current_screen, screen_main_menu);
}

// A run ended from outside (a signal, the window closed) at a moment of real time: the close comes
// from inside the pacer's wait, where a signal's handler runs, and a key comes right behind it, as
// a queued event would. Optionally the user pushes the knob at 3 s real, and the end comes in the
// middle of the settle that follows.
class EndedAt : public Pacer, public BenchObserver {
  public:
    EndedAt(std::uint64_t end_ms, RunFiles& files) : end_ms_(end_ms), bench(*this, files) {
        bench.add_observer(this);
        bench.give(input_on(0));
    }

    bool push_at_3_s = false;
    bool end_mid_settle = false;
    std::uint64_t waits_after_end = 0;

    Clock clock() const override { return Clock::real; }
    std::uint64_t real_ms() override { return real_ms_; }
    void wait(std::uint64_t deadline) override {
        if (ended_) {
            ++waits_after_end;
            return;
        }
        std::uint64_t next_event = NO_DEADLINE;
        if (push_at_3_s && !pushed_) {
            next_event = PUSH_MS;
        } else if (!end_mid_settle) {
            next_event = end_ms_;
        }
        real_ms_ = std::max(real_ms_, std::min(deadline, next_event));
        if (push_at_3_s && !pushed_ && real_ms_ >= PUSH_MS) {
            pushed_ = true;
            bench.give(input_key(0, KEY_PUSH));
        } else if (!end_mid_settle && real_ms_ >= end_ms_) {
            end();
        }
    }
    void pass_ended(SimTime, bool changed) override {
        if (end_mid_settle && pushed_ && changed && !ended_) end();
    }

  private:
    // While the clock rests on the tick of 3 s.
    static constexpr std::uint64_t PUSH_MS = 3050;

    void end() {
        ended_ = true;
        bench.close();
        bench.give(input_key(0, KEY_CW));
    }

    std::uint64_t end_ms_;
    std::uint64_t real_ms_ = 0;
    bool pushed_ = false;
    bool ended_ = false;

  public:
    // Made last: it asks the clock above for the time.
    Bench bench;
};

// Ended in the splash or in the middle of a settle, a run that records and writes its lines first
// plays on, without waiting, to the next rest on a tick: the recording ends there with its checks,
// the lines file holds the lines that came due, and a replay of the recording gives the same.
TEST(RealTime, ARunEndedBetweenTicksEndsItsRecordingAndLinesWhereTheReplayEnds) {
    const struct {
        const char* name;
        std::uint64_t end_ms;
        bool push_at_3_s;
        bool end_mid_settle;
        SimTime ends_at;
        const char* inputs;  // the recording's inputs
    } cases[] = {
        {"at the first frame of the splash", 0, false, false, 2400, "0 on\n"},
        {"in the splash", 1000, false, false, 2400, "0 on\n"},
        {"in the splash's last frame", 2390, false, false, 2400, "0 on\n"},
        {"resting on a tick: at once", 5050, false, false, 5000, "0 on\n"},
        {"while the push settles", 0, true, true, 3000, "0 on\n3 key push\n"},
    };
    for (const auto& c : cases) {
        MemoryFiles files;
        EndedAt run(c.end_ms, files);
        run.push_at_3_s = c.push_at_3_s;
        run.end_mid_settle = c.end_mid_settle;
        ASSERT_TRUE(run.bench.set_up({1.0, "r.kv20", "l.txt"})) << c.name;
        run.bench.run();
        const Status finished = run.bench.finish();
        ASSERT_TRUE(finished) << c.name << ": " << finished.error();
        EXPECT_EQ(run.bench.now(), c.ends_at) << c.name;
        EXPECT_EQ(run.waits_after_end, 0u) << c.name << ": it waited after the end";

        const std::string& recording = files.texts["r.kv20"];
        const std::string end = format_time(c.ends_at);
        EXPECT_EQ(recording, std::string(RECORDING_HEADER) + "\n" + c.inputs + end +
                                 " expect-line FF 5 1 80 0 0 0\n" + end +
                                 " expect-screen r-end.pbm\n")
            << c.name;
        EXPECT_TRUE(files.closed["l.txt"]) << c.name;

        auto script = load_script("r.kv20", files);
        ASSERT_TRUE(script) << script.error();
        std::string replayed_lines;
        RunHooks hooks;
        hooks.line = [&](SimTime t, const std::string& line) {
            replayed_lines += timed_line(t, line);
        };
        const Replay replayed = play_script(std::move(*script), hooks, files);
        EXPECT_EQ(replayed.report.failed, 0) << c.name << "\n" << recording;
        EXPECT_EQ(replayed.report.passed, 2) << c.name;
        EXPECT_EQ(replayed.end, c.ends_at) << c.name;
        EXPECT_EQ(files.texts["l.txt"], replayed_lines) << c.name;
        EXPECT_NE(files.texts["l.txt"], "") << c.name;
    }
}

// A link that sends far faster than the instrument passes (a flood of FlightGear values): its
// readings arrive while the instrument settles after a push, thousands between two rests, with a
// key among them. Each run of readings waits as its last one, so what waits does not grow with the
// flood; the key keeps its place, and the recording replays what the run showed.
class Flooded : public Pacer {
  public:
    explicit Flooded(RunFiles& files) : bench(*this, files) { bench.give(input_on(0)); }

    Clock clock() const override { return Clock::real; }
    std::uint64_t real_ms() override { return real_ms_; }
    void poll() override {
        if (!pushed_ || flooded_ || bench.session().at_rest()) return;
        flooded_ = true;
        for (std::uint32_t i = 0; i < 5000; ++i) bench.give(input_sensor(0, 500 + i % 2));
        bench.give(input_key(0, KEY_CW));
        for (std::uint32_t i = 0; i < 5000; ++i) bench.give(input_sensor(0, 700 + i % 2));
    }
    void wait(std::uint64_t deadline) override {
        real_ms_ = std::max(real_ms_, std::min(deadline, pushed_ ? END_MS : PUSH_MS));
        if (!pushed_ && real_ms_ >= PUSH_MS) {
            pushed_ = true;
            bench.give(input_key(0, KEY_PUSH));
        } else if (real_ms_ >= END_MS) {
            bench.close();
        }
    }

  private:
    static constexpr std::uint64_t PUSH_MS = 3050;
    static constexpr std::uint64_t END_MS = 5000;
    std::uint64_t real_ms_ = 0;
    bool pushed_ = false;
    bool flooded_ = false;

  public:
    Bench bench;
};

TEST(RealTime, AFloodOfReadingsWaitsAsTheLastOfEachRunOfThem) {
    MemoryFiles files;
    Flooded run(files);
    ASSERT_TRUE(run.bench.set_up({1.0, "r.kv20", "l.txt"}));
    run.bench.run();
    ASSERT_TRUE(run.bench.finish());

    const auto inputs = run.bench.inputs_so_far();
    ASSERT_TRUE(inputs) << inputs.error();
    ASSERT_LE(inputs->size(), 10u) << "every reading of the flood was kept";
    std::string given;
    for (const Step& s : *inputs) given += format_step(s) + "\n";
    EXPECT_EQ(given, "0 on\n3 key push\n3 sensor 501\n3 key cw\n3 sensor 701\n");
    EXPECT_EQ(run.bench.instrument().adc_input, 701u);

    auto script = load_script("r.kv20", files);
    ASSERT_TRUE(script) << script.error();
    std::string replayed_lines;
    RunHooks hooks;
    hooks.line = [&](SimTime t, const std::string& line) { replayed_lines += timed_line(t, line); };
    const Replay replayed = play_script(std::move(*script), hooks, files);
    EXPECT_EQ(replayed.report.failed, 0) << files.texts["r.kv20"];
    EXPECT_EQ(replayed.report.passed, 2);
    EXPECT_EQ(files.texts["l.txt"], replayed_lines);
}

// A run that neither records nor writes its lines has nothing to keep whole: it ends at once,
// where it stands in the splash.
TEST(RealTime, ARunThatKeepsNothingEndsAtOnceInTheSplash) {
    MemoryFiles files;
    EndedAt run(1000, files);
    run.bench.run();
    EXPECT_TRUE(run.bench.finish());
    EXPECT_LT(run.bench.now(), 1100u);
    EXPECT_EQ(run.bench.line_count(), 0u);
    EXPECT_EQ(run.bench.state(), PowerState::off);
}

}  // namespace
}  // namespace kv20::session
