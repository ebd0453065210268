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

#include "screens/screens.h"
#include "session/headless.h"
#include "session/headless_host.h"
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

// The window's side, without the window: it waits by moving a fake clock, and its handlers hand
// every input to the session as the window's handlers do.
class FakeWindow : public HeadlessHost {
  public:
    FakeWindow(Instrument& in, double rate, std::vector<Action> actions, std::uint64_t real_end)
        : HeadlessHost(in),
          session(*this, Script{}),
          rate_(rate),
          actions_(std::move(actions)),
          real_end_(real_end) {
        session.on_input = [this](const Step& s) { recorder.record(s); };
    }

    Session session;
    Recorder recorder;
    // When the recording is started, by real time; 0 starts it with the window.
    std::uint64_t record_from_ms = 0;
    std::string record_path;
    // What the window showed when the recording ended.
    std::vector<std::string> lines_at_end;
    LcdFrame shown_at_end{};
    std::uint64_t splash_holds = 0;

    // The window's event loop while the instrument is off.
    void run() {
        while (!done_) {
            if (session.step_due()) {
                session.give_step();
            } else if (!maybe_end() && wait_for(session.next_tick())) {
                session.advance();
            }
        }
    }

    void pass_ended(bool changed) override {
        HeadlessHost::pass_ended(changed);
        pass_ = true;
        changed_ = changed;
    }

    void pump_messages() override {
        HeadlessHost::pump_messages();
        const bool pass = pass_;
        pass_ = false;
        if (done_) return;
        if (!pass) {
            ++splash_holds;
            if (wait_for(session.splash_frame_end())) session.end_splash_frame();
            return;
        }
        session.pass_ended(changed_);
        if (changed_) return;
        if (session.step_due()) {
            session.give_step();
        } else if (!maybe_end() && wait_for(session.next_tick())) {
            session.advance();
        }
    }

  private:
    // Real time moves on to where the simulated clock reaches target, the user acting on the
    // way. False when an input acted at once: passes must run before the clock moves.
    bool wait_for(SimTime target) {
        const auto real_target = static_cast<std::uint64_t>(static_cast<double>(target) / rate_);
        while (next_ < actions_.size() && actions_[next_].real_ms <= real_target) {
            const Action& a = actions_[next_++];
            real_ms_ = std::max(real_ms_, a.real_ms);
            start_recording_if_due();
            if (session.live_input(a.input)) return false;
            if (done_) return false;
        }
        real_ms_ = std::max(real_ms_, real_target);
        start_recording_if_due();
        return true;
    }

    void start_recording_if_due() {
        if (recording_started_ || real_ms_ < record_from_ms) return;
        recording_started_ = true;
        EXPECT_EQ(recorder.start(record_path, session.inputs()), "");
    }

    // Past the end, the window stops recording at the first rest on a tick and closes.
    bool maybe_end() {
        if (real_ms_ < real_end_ || !session.resting_on_tick()) return false;
        lines_at_end = lines;
        shown_at_end = shown_frame();
        EXPECT_EQ(recorder.stop_at(session.now(), last_line, shown_frame()), "");
        done_ = true;
        press_off();
        return true;
    }

    double rate_;
    std::vector<Action> actions_;
    std::size_t next_ = 0;
    std::uint64_t real_ms_ = 0;
    std::uint64_t real_end_;
    bool pass_ = false;
    bool changed_ = true;
    bool done_ = false;
    bool recording_started_ = false;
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

Replay replay(const std::string& path) {
    std::string error;
    auto script = load_script(path, error);
    EXPECT_TRUE(script) << error;
    if (!script) return {};
    return replay_script(std::move(*script));
}

class RecordThenReplay : public ::testing::TestWithParam<double> {};

TEST_P(RecordThenReplay, TheFileGivesTheLinesAndTheScreenTheWindowShowed) {
    const double rate = GetParam();
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        TempFolder dir;
        const std::uint64_t span = static_cast<std::uint64_t>(12000 / rate);
        Instrument in{};
        FakeWindow window(in, rate, user_inputs(seed, span), span + 500);
        window.record_path = dir.path("session.scenario");
        // Every other run starts recording only after the window has been in use for a while.
        window.record_from_ms = seed % 2 == 0 ? span / 3 : 0;
        window.run();
        ASSERT_FALSE(window.lines_at_end.empty()) << "seed " << seed;

        const Replay r = replay(window.record_path);
        EXPECT_EQ(r.lines, window.lines_at_end) << "seed " << seed << "\n"
                                                << dir.read("session.scenario");
        EXPECT_EQ(r.shown, window.shown_at_end) << "seed " << seed;
        EXPECT_EQ(r.report.failed, 0) << "seed " << seed;
        EXPECT_EQ(r.report.passed, 2) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, RecordThenReplay, ::testing::Values(1.0, 10.0, 60.0));

TEST(RealTime, AnInputWhileTheClockStandsOnATickActsAtOnceWithThatTime) {
    Instrument in{};
    // Off, the clock stands on the tick of 0.2 s until 0.3 s comes: ON at 0.25 s real acts at
    // once as a step of 0.2 s. Running, the push at 5.05 s real finds the instrument resting on
    // the tick of 5.0 s.
    FakeWindow window(in, 1.0, {{250, input_on(0)}, {5050, input_key(0, KEY_PUSH)}}, 6000);
    TempFolder dir;
    window.record_path = dir.path("r.scenario");
    window.run();
    ASSERT_EQ(window.session.inputs().size(), 2u);
    EXPECT_EQ(window.session.inputs()[0].time, 200u);
    EXPECT_EQ(window.session.inputs()[1].time, 5000u);
    EXPECT_EQ(in.current_screen, screen_main_menu);
    EXPECT_EQ(window.splash_holds, 80u);
    const std::string text = dir.read("r.scenario");
    EXPECT_NE(text.find("\n0.2 on\n5 key push\n"), std::string::npos) << text;
    EXPECT_NE(text.find("6 expect-screen r-end.pbm\n"), std::string::npos) << text;
}

TEST(RealTime, AnInputDuringTheSplashWaitsForItsTickAndTheNextFrame) {
    Instrument in{};
    // Splash frames end every 30 ms from ON at 0. During the frame that ends at 1.02 s the clock
    // stands at 0.99 s: a push then is stamped 1.0 s and reaches the latch as that frame ends,
    // where a replay gives a step of 1.0 s too.
    FakeWindow window(in, 1.0, {{0, input_on(0)}, {1000, input_key(0, KEY_PUSH)}}, 4000);
    TempFolder dir;
    window.record_path = dir.path("r.scenario");
    std::vector<SimTime> given_at;
    const auto record = window.session.on_input;
    window.session.on_input = [&, record](const Step& s) {
        given_at.push_back(window.session.now());
        record(s);
    };
    window.run();
    ASSERT_EQ(given_at.size(), 2u);
    EXPECT_EQ(window.session.inputs()[1].time, 1000u);
    EXPECT_EQ(given_at[1], 1020u);
    EXPECT_EQ(in.current_screen, screen_main_menu);
}

}  // namespace
}  // namespace kv20::session
