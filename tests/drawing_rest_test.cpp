// A pass that draws only when what the screen draws from has changed, against the run loop as it
// was before, which cleared and drew the screen in every pass: side by side, with the same random
// inputs, every host operation in the same order with the same arguments and frames, the same
// settle flag, and the same record after every pass, hook counters included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/power.h"
#include "core/splash.h"
#include "measure/airspeed.h"
#include "measure/flight.h"
#include "measure/telemetry.h"
#include "screens/keys.h"
#include "screens/screens.h"
#include "support/screen_fixture.h"

namespace kv20 {
namespace {

// The pass as the run loop made it before it learnt to rest.
bool drawing_every_time(Instrument& in, InstrumentHost& host) {
    const Instrument found = in;
    if (in.second_due == 1) {
        telemetry_build(in);
        host.comm_append(in.telemetry_text);
        flight_second(in);
        in.second_due = 0;
    }
    if (in.sample_due == 1) {
        in.sample_due = 0;
        asi_sample(in);
    }
    in.factory_mode = host.factory_switch() ? 1 : 0;
    if (in.settings.backlight_on == 1) {
        hw_backlight_on(in);
    } else {
        hw_backlight_off(in);
    }
    const bool lamp_lit = in.alarm_active == 1 && in.alarm_ack == 0 && in.blink_phase == 1;
    if (lamp_lit) {
        hw_alarm_on(in);
    } else {
        hw_alarm_off(in);
    }
    host.lamp_show(lamp_lit);
    in.edit_step = host.fast_switch() ? 10 : 1;
    host.lcd_view_hide();
    lcd_clear(in.frame);
    if (in.current_screen == nullptr) in.current_screen = screen_main;
    in.current_screen(in);
    host.present_lcd();
    host.lcd_view_show();
    // Every field but the counters (and the memory of the drawing, which this pass does not use).
    Instrument end = in;
    end.hook_counts = found.hook_counts;
    end.drawn_from = found.drawn_from;
    const bool changed = !(found == end);
    host.pass_ended(changed);
    host.pump_messages();
    return changed;
}

std::uint64_t hash_of(const LcdFrame& frame) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint8_t b : frame.bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// Writes down every operation the instrument asks of it, with what it saw.
class RecordingHost : public InstrumentHost {
  public:
    explicit RecordingHost(const Instrument& in) : in_(in) {}
    bool factory = false;
    bool fast = false;
    std::vector<std::string> log;

    void present_lcd() override { log.push_back("present " + std::to_string(hash_of(in_.frame))); }
    void pump_messages() override { log.push_back("pump"); }
    void lcd_view_hide() override { log.push_back("hide"); }
    void lcd_view_show() override { log.push_back("show"); }
    void lamp_show(bool lit) override { log.push_back(lit ? "lamp 1" : "lamp 0"); }
    void comm_append(const char* line) override { log.push_back(std::string("line ") + line); }
    bool factory_switch() override {
        log.push_back("factory?");
        return factory;
    }
    bool fast_switch() override {
        log.push_back("fast?");
        return fast;
    }
    void pass_ended(bool changed) override { log.push_back(changed ? "ended 1" : "ended 0"); }

  private:
    const Instrument& in_;
};

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint32_t below(std::uint32_t n) {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>((state_ >> 33) % n);
    }

  private:
    std::uint64_t state_;
};

// What a host may do between passes, the same to both instruments: keys (and codes that are none),
// the sensor, the switches, ticks, and now and then a power cycle with its splash.
struct Inputs {
    void apply(Random& random, Instrument& a, RecordingHost& host_a, Instrument& b,
               RecordingHost& host_b) {
        const std::uint32_t pick = random.below(1000);
        if (pick < 120) {
            const auto key = static_cast<KeyEvent>(random.below(10) == 0 ? random.below(256)
                                                                         : 1 + random.below(5));
            post_key(a, key);
            post_key(b, key);
        } else if (pick < 160) {
            const std::uint32_t reading =
                random.below(8) == 0 ? random.below(0xFFFFFFFFu) : random.below(4097);
            a.adc_input = b.adc_input = reading;
        } else if (pick < 170) {
            host_a.factory = host_b.factory = !host_a.factory;
        } else if (pick < 180) {
            host_a.fast = host_b.fast = !host_a.fast;
        } else if (pick < 181) {
            power_cycle(a, host_a);
            power_cycle(b, host_b);
        } else if (pick < 700) {
            tick_100ms(a);
            tick_100ms(b);
        }
        // Otherwise nothing: the next pass rests.
    }

    // "ON" up to its run loop, as the core does it.
    static void power_cycle(Instrument& in, RecordingHost& host) {
        ASSERT_TRUE(power_up(in, host));
    }
};

TEST(DrawingRest, EveryPassShowsAndTellsWhatDrawingEveryTimeDid) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        Instrument a{};
        Instrument b{};
        RecordingHost host_a(a);
        RecordingHost host_b(b);
        Random random(seed);
        Inputs inputs;
        Inputs::power_cycle(a, host_a);
        Inputs::power_cycle(b, host_b);
        std::uint64_t rested = 0;
        std::uint64_t settled = 0;
        for (int pass = 0; pass < 50'000; ++pass) {
            inputs.apply(random, a, host_a, b, host_b);
            const bool was_drawn_from_memory = a.drawn_from.valid == 1;
            const bool changed_a = run_pass(a, host_a);
            const bool changed_b = drawing_every_time(b, host_b);
            ASSERT_EQ(changed_a, changed_b) << "seed " << seed << " pass " << pass;
            ASSERT_EQ(host_a.log, host_b.log) << "seed " << seed << " pass " << pass;
            ASSERT_TRUE(same_state(a, b)) << "seed " << seed << " pass " << pass;
            ASSERT_EQ(a.hook_counts, b.hook_counts) << "seed " << seed << " pass " << pass;
            host_a.log.clear();
            host_b.log.clear();
            if (!changed_a) ++settled;
            if (was_drawn_from_memory && a.drawn_from.valid == 1 && !changed_a) ++rested;
        }
        // The comparison is worth something only if passes rested, and many did.
        EXPECT_GT(settled, 10'000u) << "seed " << seed;
        EXPECT_GT(rested, 10'000u) << "seed " << seed;
    }
}

// A pass that finds the screen's inputs as the last drawing left them does not touch the frame.
TEST(DrawingRest, AnUnchangedPassLeavesTheFrameAlone) {
    Instrument in = test::powered_instrument();
    RecordingHost host(in);
    run_pass(in, host);
    ASSERT_FALSE(run_pass(in, host));
    ASSERT_EQ(in.drawn_from.valid, 1);
    // A mark no screen draws: it stays while nothing changes, and goes with the next drawing.
    in.frame.bytes[LCD_BYTES - 1] ^= 0x80;
    const LcdFrame marked = in.frame;
    EXPECT_FALSE(run_pass(in, host));
    EXPECT_EQ(in.frame, marked);
    tick_100ms(in);  // the loop's own dividers: not an input of the screen
    EXPECT_FALSE(run_pass(in, host));
    EXPECT_EQ(in.frame, marked);
    post_key(in, KEY_CW);
    EXPECT_TRUE(run_pass(in, host));
    EXPECT_FALSE(in.frame == marked);
}

// A drawing that changed the record (here: took a key) is no reason to rest, even if the inputs
// come back to what they were.
TEST(DrawingRest, ADrawingThatChangedTheRecordIsDrawnAgain) {
    Instrument in = test::powered_instrument();
    in.current_screen = screen_main_menu;
    RecordingHost host(in);
    run_pass(in, host);
    post_key(in, 200);  // no key of the instrument: consumed, nothing else
    EXPECT_TRUE(run_pass(in, host));
    EXPECT_EQ(in.drawn_from.valid, 0);
    post_key(in, 200);
    EXPECT_TRUE(run_pass(in, host));
    EXPECT_EQ(in.pending_key, KEY_NONE);
}

// The splash draws into the frame: the first pass after it draws whatever its inputs.
TEST(DrawingRest, TheSplashMakesTheNextPassDraw) {
    Instrument in = test::powered_instrument();
    RecordingHost host(in);
    run_pass(in, host);
    run_pass(in, host);
    const LcdFrame main_screen = in.frame;
    splash(in, host);
    in.current_screen = screen_main;
    ASSERT_FALSE(in.frame == main_screen);
    run_pass(in, host);
    EXPECT_EQ(in.frame, main_screen);
}

// The claim the rest stands on: a screen neither reads nor writes the fields after the drawing
// inputs (the run loop's dividers and flags, the telemetry, the sensor's reading and the filter).
// Every screen, in states met by random inputs, draws and does the same whatever those fields
// hold, and leaves them as they are.
TEST(DrawingRest, ScreensNeitherReadNorWriteTheLoopsOwnFields) {
    Instrument a{};
    Instrument b{};
    RecordingHost host_a(a);
    RecordingHost host_b(b);
    Random random(99);
    Inputs inputs;
    Inputs::power_cycle(a, host_a);
    Inputs::power_cycle(b, host_b);
    constexpr std::size_t loop_bytes = STATE_BYTES_BEFORE_FRAME - DRAWING_INPUT_BYTES;
    int compared = 0;
    for (int pass = 0; pass < 20'000; ++pass) {
        inputs.apply(random, a, host_a, b, host_b);
        if (pass % 7 == 0) {
            for (ScreenFn screen : all_screens) {
                for (int key = 0; key <= 6; ++key) {
                    Instrument plain = a;
                    plain.current_screen = screen;
                    plain.pending_key = static_cast<KeyEvent>(key == 6 ? 77 : key);
                    Instrument stirred = plain;
                    auto* loop_fields =
                        reinterpret_cast<std::uint8_t*>(&stirred) + DRAWING_INPUT_BYTES;
                    for (std::size_t i = 0; i < loop_bytes; ++i)
                        loop_fields[i] = static_cast<std::uint8_t>(random.below(256));
                    std::uint8_t stirred_fields[loop_bytes];
                    std::memcpy(stirred_fields, loop_fields, loop_bytes);
                    for (Instrument* in : {&plain, &stirred}) {
                        lcd_clear(in->frame);
                        in->current_screen(*in);
                    }
                    ASSERT_EQ(plain.frame, stirred.frame) << pass << " " << key;
                    ASSERT_EQ(0, std::memcmp(&plain, &stirred, DRAWING_INPUT_BYTES))
                        << pass << " " << key;
                    ASSERT_EQ(plain.hook_counts, stirred.hook_counts) << pass << " " << key;
                    ASSERT_EQ(0, std::memcmp(loop_fields, stirred_fields, loop_bytes))
                        << pass << " " << key;
                    ++compared;
                }
            }
        }
        run_pass(a, host_a);
        run_pass(b, host_b);
        host_a.log.clear();
        host_b.log.clear();
    }
    EXPECT_GT(compared, 10'000);
}

TEST(DrawingRest, SameStateLeavesOutTheMemoryOfTheDrawing) {
    Instrument a{};
    Instrument b{};
    b.drawn_from.valid = 1;
    b.drawn_from.inputs[3] = 7;
    EXPECT_TRUE(same_state(a, b));
    b.telemetry_text[49] = 'x';
    EXPECT_FALSE(same_state(a, b));
}

}  // namespace
}  // namespace kv20
