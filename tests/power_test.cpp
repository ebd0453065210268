/*
 * Checks the tick dividers, the power-up reset, the run loop and the state comparison. The run
 * loop tests attach a ScriptHost to an Instrument and script it through on_pump, which is called
 * during the splash, while passes() is 0, and between passes. press_on() or run_passes() keeps
 * control until the loop ends, and the results are read afterwards. What a callback sets up after
 * one pass is therefore handled by the next.
 */
#include "core/power.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "core/splash.h"
#include "screens/screens.h"
#include "support/script_host.h"
#include "support/soak.h"

namespace kv20 {
namespace {

using test::ScriptHost;

// Sixty ticks hold ten periods of six and six periods of ten, so both counts come out whole, and
// at ticks 30 and 60 the two flags fall together. The test clears a flag once counted, so that its
// next rise counts as a new one.
TEST(Tick, CadenceOfSampleBlinkAndSecond) {
    Instrument in{};
    int samples = 0, seconds = 0, flips = 0;
    std::uint8_t phase = in.blink_phase;
    for (int t = 1; t <= 60; ++t) {
        tick_100ms(in);
        if (in.sample_due) {
            ++samples;
            EXPECT_EQ(t % 6, 0) << "sample at tick " << t;
            in.sample_due = 0;
        }
        if (in.second_due) {
            ++seconds;
            EXPECT_EQ(t % 10, 0) << "second at tick " << t;
            in.second_due = 0;
        }
        if (in.blink_phase != phase) {
            ++flips;
            EXPECT_EQ(t % 6, 0);
            phase = in.blink_phase;
        }
    }
    EXPECT_EQ(samples, 10);
    EXPECT_EQ(seconds, 6);
    EXPECT_EQ(flips, 10);
}

// The fields start with values unlike their reset values, so that both a missing reset and an
// unwanted one show. The maximum is set to 200 and the airspeed to 87 to tell a copy of the
// airspeed from a kept or cleared maximum.
TEST(PowerOn, ResetsTheListedFieldsAndKeepsTheRest) {
    Instrument in{};
    in.airspeed = 87;
    in.max_airspeed = 200;
    in.adc_raw = 555;
    in.filter_acc = 1000;
    in.flight_sec = 12;
    in.flight_timeout = 9;
    in.flight_hour = 3;
    in.in_flight = 1;
    in.alarm_active = 1;
    in.alarm_ack = 1;
    in.adc_input = 4000;
    in.distance_acc = 5;
    in.settings.asi_unit = UNIT_KMH;
    in.settings.cal_percent = 120;
    in.pending_key = KEY_F1;
    in.editing = 1;
    power_up_reset(in);
    EXPECT_EQ(in.max_airspeed, 87u) << "the maximum starts from the last airspeed";
    EXPECT_EQ(in.settings.asi_unit, UNIT_MPH);
    EXPECT_EQ(in.settings.cal_percent, 100);
    EXPECT_EQ(in.adc_input, 0u);
    EXPECT_EQ(in.distance_acc, 0u);
    EXPECT_EQ(in.in_flight, 0);
    EXPECT_EQ(in.flight_hour, 0);
    EXPECT_EQ(in.alarm_active, 0);
    EXPECT_EQ(in.alarm_ack, 0);
    EXPECT_EQ(in.pending_key, KEY_NONE);
    // Kept.
    EXPECT_EQ(in.adc_raw, 555u);
    EXPECT_EQ(in.filter_acc, 1000u);
    EXPECT_EQ(in.flight_sec, 12);
    EXPECT_EQ(in.flight_timeout, 9);
    EXPECT_EQ(in.editing, 1);
}

// press_off() is called at each pump of the splash, yet the full number of frames appears and the
// passes begin. The call after pass 3 ends the loop before a fourth.
TEST(RunLoop, OffDuringTheSplashHasNoEffectAndAfterItStopsBeforeTheNextPass) {
    Instrument in{};
    ScriptHost host(in);
    host.on_pump = [](ScriptHost& h) {
        if (h.passes() == 0) h.press_off();  // during the splash
        if (h.passes() == 3) h.press_off();  // after the third pass
    };
    host.press_on();
    EXPECT_EQ(host.splash_frames(), static_cast<std::uint64_t>(SPLASH_FRAMES));
    EXPECT_EQ(host.passes(), 3u);
    EXPECT_EQ(in.current_screen, screen_main);
}

// power_up_reset clears pending_key, so a key posted at the fifth pump survives only if the reset
// ran before the splash.
TEST(RunLoop, KeyDuringTheSplashIsHandledByTheFirstPass) {
    Instrument in{};
    ScriptHost host(in);
    host.on_pump = [](ScriptHost& h) {
        if (h.passes() == 0 && h.pumps == 5) h.key(KEY_PUSH);
    };
    host.run_passes(1);
    EXPECT_EQ(in.current_screen, screen_main_menu);
    EXPECT_EQ(in.pending_key, KEY_NONE);
}

// A new press waits until a pass has ended since the last one, so the pumps of a splash do not
// press again. The first press_on() and 1000 restarts make 1001 power cycles. The stack limit of
// 2048 bytes leaves about two bytes for each restart, less than a nested call would take.
TEST(RunLoop, OnWhileRunningRestartsWithoutNesting) {
    Instrument in{};
    ScriptHost host(in);
    int presses = 0;
    std::uint64_t passes_at_last_press = 0;
    host.on_pump = [&](ScriptHost& h) {
        const Instrument& st = h.instrument();
        if (presses < 1000 && h.passes() > passes_at_last_press && st.current_screen != nullptr) {
            h.instrument().settings.asi_unit = UNIT_KNOTS;  // undone by every restart
            ++presses;
            passes_at_last_press = h.passes();
            h.press_on();
        } else if (presses == 1000 && h.passes() > passes_at_last_press + 2) {
            h.press_off();
        }
    };
    host.press_on();
    EXPECT_EQ(presses, 1000);
    EXPECT_EQ(host.power_cycles(), 1001u);
    EXPECT_EQ(host.max_depth, 1) << "a restart must not nest one run loop inside another";
    EXPECT_EQ(in.settings.asi_unit, UNIT_MPH);
    EXPECT_FALSE(host.powered());
    // The deepest pump is as deep as the first one: the stack does not grow with restarts.
    EXPECT_LT(host.max_stack_use - host.min_stack_use, 2048u);
    std::printf("stack use in pump_messages: %zu..%zu bytes\n", host.min_stack_use,
                host.max_stack_use);
}

TEST(RunLoop, CloseDuringSplashOrRunEndsWithoutAnotherPass) {
    for (bool during_splash : {true, false}) {
        Instrument in{};
        ScriptHost host(in);
        host.on_pump = [&](ScriptHost& h) {
            if (during_splash ? h.presents == 10 : h.passes() == 5) h.close();
        };
        host.press_on();
        EXPECT_TRUE(host.closed());
        EXPECT_EQ(host.after_close, 0u);
        EXPECT_EQ(host.passes(), during_splash ? 0u : 5u);
    }
}

TEST(RunLoop, SecondsWorkPrecedesTheSampleAndSwitchesAreReadEveryPass) {
    Instrument in{};
    ScriptHost host(in);
    host.on_pump = [](ScriptHost& h) {
        Instrument& st = h.instrument();
        if (h.passes() == 1) {
            // Without a filter, one sample is enough to bring the airspeed to its full 122.
            st.settings.asi_filter = FILTER_NONE;
            st.adc_input = 1000;  // 122 mph once sampled
            st.sample_due = 1;
            st.second_due = 1;
            h.set_keyfast(true);
            h.set_calibrate(true);
        }
    };
    host.run_passes(2);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_GE(host.lines.size(), 1u);
    // Had the sample come first, the line would carry 7A, which is 122 in hex, as the last line of
    // the 24-hour test does.
    EXPECT_EQ(host.lines.back(), "FF 5 1 80 0 0 0") << "the line carries the earlier sample";
    EXPECT_EQ(in.airspeed, 122u);
    EXPECT_EQ(in.edit_step, 10);
    EXPECT_EQ(in.factory_mode, 1);
}

TEST(RunLoop, LampFollowsAlarmAndBlinkPhaseUntilAcknowledged) {
    struct Case {
        std::uint8_t active, ack, phase;
        bool lit;
    };
    // The lamp needs active 1, ack 0 and phase 1 together; the three dark cases each break one of
    // these.
    const Case cases[] = {{1, 0, 1, true}, {1, 0, 0, false}, {1, 1, 1, false}, {0, 0, 1, false}};
    for (const Case& c : cases) {
        Instrument in{};
        ScriptHost host(in);
        host.on_pump = [&](ScriptHost& h) {
            if (h.passes() == 1) {
                Instrument& st = h.instrument();
                st.alarm_active = c.active;
                st.alarm_ack = c.ack;
                st.blink_phase = c.phase;
                // Cleared after pass 1, so that the counts below come from pass 2 alone: one call
                // for the lamp, on or off, and one for the backlight.
                st.hook_counts = {};
            }
        };
        host.run_passes(2);
        EXPECT_EQ(host.lamp_lit, c.lit);
        EXPECT_EQ(in.hook_counts.hw_alarm_on, c.lit ? 1u : 0u);
        EXPECT_EQ(in.hook_counts.hw_alarm_off, c.lit ? 0u : 1u);
        EXPECT_EQ(in.hook_counts.hw_backlight_on, 1u);
    }
}

// The window rests after a pass that changed nothing; it must learn of every change, and of none
// that the hook counters alone make.
TEST(RunLoop, PassTellsTheHostWhetherItChangedTheState) {
    Instrument in{};
    std::vector<bool> changed;
    struct Recorder : ScriptHost {
        using ScriptHost::ScriptHost;
        std::vector<bool>* seen = nullptr;
        void pass_ended(bool state_changed) override { seen->push_back(state_changed); }
    } recorder(in);
    // Set before press_on(), as pass_ended() uses the pointer without a check. Entry i belongs to
    // pass i + 1, so the key posted after pass 4 shows in changed[4].
    recorder.seen = &changed;
    recorder.on_pump = [&](ScriptHost& h) {
        const std::size_t pass = h.passes();
        if (pass == 4) h.key(KEY_PUSH);  // the menu opens in pass 5
        if (pass == 7) h.tick();         // a tick alone changes the dividers
        if (pass == 9) h.press_off();
    };
    in.second_due = 0;
    in.sample_due = 0;
    recorder.press_on();
    // The first pass after the splash may still settle the screen; then nothing changes until the
    // key (pass 5 consumes it and opens the menu) and the tick (pass 8 sees it).
    ASSERT_EQ(changed.size(), 9u);
    EXPECT_TRUE(changed[0]);
    EXPECT_FALSE(changed[2]);
    EXPECT_FALSE(changed[3]);
    EXPECT_TRUE(changed[4]);
    EXPECT_FALSE(changed[6]);
    EXPECT_FALSE(changed[7]);  // the tick changed the record before the pass, not in it
    EXPECT_FALSE(changed[8]);
}

TEST(State, SameStateIgnoresOnlyTheHookCounters) {
    Instrument a{};
    Instrument b{};
    EXPECT_TRUE(same_state(a, b));
    b.hook_counts.hw_alarm_off = 7;
    EXPECT_TRUE(same_state(a, b));
    b.frame.bytes[911] = 1;
    EXPECT_FALSE(same_state(a, b));
    // Starting again from a copy makes the next change the only difference between the two.
    b = a;
    b.settings.vne_speed = 1;
    EXPECT_FALSE(same_state(a, b));
    b = a;
    b.flight_log.minutes[23] = 1;
    EXPECT_FALSE(same_state(a, b));
    b = a;
    b.current_screen = screen_main;
    EXPECT_FALSE(same_state(a, b));
}

// The values are set after pass 1 and met by pass 2, and a third pass follows to show that the
// loop carries on. The unknown key is consumed without changing the screen.
TEST(RunLoop, InvalidInputsAreHarmless) {
    Instrument in{};
    ScriptHost host(in);
    host.on_pump = [](ScriptHost& h) {
        Instrument& st = h.instrument();
        if (h.passes() == 1) {
            h.key(200);
            st.adc_input = 0xFFFFFFFF;
            st.settings.asi_unit = 9;
            st.settings.asi_filter = 5;
            st.sample_due = 1;
        }
    };
    host.run_passes(3);
    EXPECT_EQ(in.current_screen, screen_main);
    EXPECT_EQ(in.pending_key, KEY_NONE);
    EXPECT_EQ(in.airspeed, 0u) << "a reading beyond the sensor's span counts as none";
}

// A day of flying, one pass per tick: every line arrives, well formed, and the timer is right.
TEST(RunLoop, TwentyFourHoursInDetectMode) {
    Instrument in{};
    ScriptHost host(in);
    host.keep_lines = false;
    std::uint64_t bad_lines = 0;
    std::uint64_t seen = 0;
    // 24 hours of 3600 seconds at ten ticks per second.
    constexpr std::uint64_t ticks = 864000;
    std::uint64_t ticked = 0;
    host.on_pump = [&](ScriptHost& h) {
        Instrument& st = h.instrument();
        // Done on the first frame, after the power-up reset, which would put adc_input back to 0.
        if (h.presents == 1) {
            h.slide(1000);  // 122 mph once the filter settles during the splash
            st.settings.flight_detect_auto = 1;
        }
        // With one tick per pass, at most one line arrives between two pumps, so watching the
        // count is enough to examine each line.
        if (h.line_count != seen) {
            seen = h.line_count;
            if (!test::telemetry_line_ok(h.last_line.c_str())) ++bad_lines;
        }
        if (h.passes() == 0) return;
        if (ticked < ticks) {
            h.tick();
            ++ticked;
        } else {
            // Reached one pump after the last tick was given, so the pass that handles it has
            // already run.
            h.press_off();
        }
    };
    const auto start = std::chrono::steady_clock::now();
    host.press_on();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("24 simulated hours: %llu passes in %.2f s\n",
                static_cast<unsigned long long>(host.passes()), took);
    // 864000 ticks give one line per ten ticks. The same 86400 seconds make exactly 24:00 of
    // flight, so the hour count has to go on past 23 instead of wrapping.
    EXPECT_EQ(host.line_count, 86400u);
    EXPECT_EQ(bad_lines, 0u);
    EXPECT_EQ(host.last_line, "FF 5 1 80 7A 0 7A");
    EXPECT_EQ(in.in_flight, 1);
    EXPECT_EQ(in.flight_hour, 24);
    EXPECT_EQ(in.flight_min, 0);
}

}  // namespace
}  // namespace kv20
