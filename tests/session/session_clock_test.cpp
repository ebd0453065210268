// The simulated clock: ticks every 0.1 s, splash frames of 0.03 s, steps after the tick of their
// time and after the instrument has settled, and the same run every time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/scenario.h"
#include "screens/screens.h"
#include "session/session.h"
#include "support/script_host.h"

namespace kv20::session {
namespace {

using test::ScriptHost;

Script script_of(const std::string& text) {
    ParseResult r = parse_scenario(text);
    EXPECT_FALSE(r.error) << (r.error ? r.error->what : "");
    Script s;
    s.name = "test";
    s.steps = std::move(r.steps);
    return s;
}

// The scripted host with a session attached, which notes the simulated time of every tick.
struct ClockedHost : ScriptHost {
    ClockedHost(Instrument& in, Script script) : ScriptHost(in, std::move(script)) {}
    void tick() override {
        tick_times.push_back(now());
        ScriptHost::tick();
    }
    std::vector<SimTime> tick_times;
};

struct ClockedRun {
    Instrument in{};
    ClockedHost host;
    const Session& session;
    std::vector<SimTime> present_times;
    // What the host had seen when each input was given, and when.
    struct Given {
        SimTime time;
        std::uint64_t passes;
        std::uint64_t lines;
    };
    std::vector<Given> given;

    explicit ClockedRun(const std::string& text)
        : host(in, script_of(text)), session(host.session()) {
        host.keep_frames = true;
        host.on_present = [this](SimTime t, const LcdFrame&) { present_times.push_back(t); };
        struct Inputs : BenchObserver {
            explicit Inputs(ClockedRun& r) : run(r) {}
            void input_given(const Step&) override {
                run.given.push_back({run.session.now(), run.host.passes(), run.host.line_count});
            }
            ClockedRun& run;
        } inputs(*this);
        host.add_observer(&inputs);
        host.play();
    }
};

TEST(SessionClock, TicksEveryTenthOfASecondFromTheStart) {
    ClockedRun run("0 switch keyfast on\n1 switch keyfast off\n");
    ASSERT_EQ(run.host.tick_times.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(run.host.tick_times[i], (i + 1) * 100);
    EXPECT_EQ(run.session.now(), 1000u);
}

TEST(SessionClock, SplashFramesTakeThirtyMilliseconds) {
    ClockedRun run("0 on\n");
    ASSERT_GE(run.present_times.size(), 81u);
    for (std::size_t frame = 0; frame < 80; ++frame) {
        EXPECT_EQ(run.present_times[frame], frame * SPLASH_FRAME_MS) << "frame " << frame + 1;
    }
    // The first pass comes when the 80th frame's time is over; the 24 ticks of the splash have
    // set the once-per-second work, so it appends a line at once.
    EXPECT_EQ(run.present_times[80], 2400u);
    EXPECT_EQ(run.host.splash_frames(), 80u);
    EXPECT_EQ(run.host.line_count, 1u);
    ASSERT_GE(run.host.tick_times.size(), 24u);
    EXPECT_EQ(run.host.tick_times[23], 2400u);
}

TEST(SessionClock, AStepActsAfterTheTickOfItsTime) {
    // Lines come with the ticks at whole seconds: at 2.4 s (the first pass), 3, 4 and 5 s.
    ClockedRun run("0 on\n5 key cw\n");
    ASSERT_EQ(run.given.size(), 2u);
    EXPECT_EQ(run.given[1].time, 5000u);
    EXPECT_EQ(run.given[1].lines, 4u) << "the key came before the pass of the 5 s tick";
}

TEST(SessionClock, TwoStepsAtTheSameTimeBothArrive) {
    ClockedRun run("0 on\n3 key push\n3 key cw\n3 key cw\n");
    EXPECT_EQ(run.in.current_screen, screen_main_menu);
    EXPECT_EQ(run.in.cursor, 2) << "each key was served before the next was given";
    // The instrument settled after each: a key takes a pass to act and one to show the new screen.
    ASSERT_EQ(run.given.size(), 4u);
    EXPECT_GE(run.given[2].passes, run.given[1].passes + 2);
    EXPECT_GE(run.given[3].passes, run.given[2].passes + 2);
}

TEST(SessionClock, TheInstrumentSettlesBeforeAStepAndAfterTheLast) {
    ClockedRun run("0 on\n3 key push\n");
    // The run ended only once the last pass changed nothing: its frame repeats the one before.
    const auto& f = run.host.frames;
    ASSERT_GE(f.size(), 2u);
    EXPECT_EQ(f[f.size() - 1], f[f.size() - 2]);
    EXPECT_EQ(run.in.current_screen, screen_main_menu);
    EXPECT_EQ(run.host.shown_frame(), run.in.frame);
}

TEST(SessionClock, AStepDuringTheSplashLandsInTheFrameAfterItsTick) {
    // Frames end every 30 ms: the tick of 1.0 s fires in the frame that ends at 1.02 s.
    ClockedRun run("0 on\n1 key push\n4 key cw\n");
    ASSERT_EQ(run.given.size(), 3u);
    EXPECT_EQ(run.given[1].time, 1020u);
    EXPECT_EQ(run.given[1].passes, 0u) << "given during the splash";
    // Served by the first pass, as the window does with a key given during the splash.
    EXPECT_EQ(run.in.current_screen, screen_main_menu);
    EXPECT_EQ(run.in.cursor, 1);
}

TEST(SessionClock, AStepAtTheSplashsLastFrameEndWaitsForTheFirstPasses) {
    ClockedRun run("0 on\n2.4 sensor 1000\n");
    ASSERT_EQ(run.given.size(), 2u);
    EXPECT_EQ(run.given[1].time, 2400u);
    EXPECT_GT(run.given[1].passes, 0u);
}

TEST(SessionClock, OffStopsBeforeTheNextPassAndTimeGoesOn) {
    ClockedRun run("0 on\n3 off\n5 key push\n6 on\n10 expect-lamp dark\n");
    EXPECT_EQ(run.host.power_cycles(), 2u);
    EXPECT_EQ(run.session.now(), 10000u);
    // The key given while off was emptied from the latch by the second power-on.
    EXPECT_EQ(run.in.current_screen, screen_main);
}

TEST(SessionClock, OnWhileRunningStartsAfreshWithoutNesting) {
    ClockedRun run("0 on\n3 key push\n4 on\n4 on\n8 expect-lamp dark\n");
    EXPECT_EQ(run.host.power_cycles(), 3u);
    EXPECT_EQ(run.host.max_depth, 1);
    EXPECT_EQ(run.in.current_screen, screen_main);
}

TEST(SessionClock, TheSameFileGivesTheSameRun) {
    const char* text =
        "0 on\n1 key push\n2.5 sensor 900\n4 key cw\n4 key push\n6 switch keyfast on\n"
        "9.9 key cw\n12 key push\n15 sensor 2000\n30 key f2\n31 off\n";
    ClockedRun a(text);
    ClockedRun b(text);
    EXPECT_EQ(a.host.lines, b.host.lines);
    EXPECT_EQ(a.host.frames, b.host.frames);
    EXPECT_EQ(a.present_times, b.present_times);
    EXPECT_GT(a.host.lines.size(), 20u);
}

TEST(SessionClock, AnEmptyFileRunsNothing) {
    ClockedRun run("# nothing\n");
    EXPECT_EQ(run.session.now(), 0u);
    EXPECT_EQ(run.host.presents, 0u);
    EXPECT_TRUE(run.session.finished());
}

}  // namespace
}  // namespace kv20::session
