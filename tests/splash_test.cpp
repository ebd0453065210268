#include "core/splash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lcd/fonts.h"
#include "lcd/text.h"
#include "support/frame_dump.h"
#include "support/golden.h"
#include "support/script_host.h"

namespace kv20 {
namespace {

using test::ScriptHost;

bool lit(const LcdFrame& f, int x, int y) {
    return lcd_test(f, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y));
}

struct Span {
    int left = 999, right = -1, top = 999, bottom = -1, pixels = 0;
};

Span lit_span(const LcdFrame& f, int x0, int y0, int x1, int y1) {
    Span s;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (!lit(f, x, y)) continue;
            ++s.pixels;
            s.left = std::min(s.left, x);
            s.right = std::max(s.right, x);
            s.top = std::min(s.top, y);
            s.bottom = std::max(s.bottom, y);
        }
    }
    return s;
}

// What a pump sees: the sample taken after the previous pump, and the distance so far.
struct Seen {
    std::uint32_t adc_raw;
    std::uint32_t distance_acc;
    std::uint32_t airspeed_native;
    std::uint64_t passes;
};

// Power on, record the splash and the first pass, with a new slider value given in every pump
// so that each sample can be told apart.
struct Recorded {
    Instrument in{};
    ScriptHost host{in};
    std::vector<Seen> seen;

    Recorded() {
        host.keep_frames = true;
        host.on_pump = [this](ScriptHost& h) {
            Instrument& i = h.instrument();
            seen.push_back({i.adc_raw, i.distance_acc, i.airspeed_native, h.passes()});
            h.slide(static_cast<std::uint32_t>(1500 + h.pumps));
        };
        host.run_passes(1);
    }
};

TEST(Splash, EightyFramesEachFollowedByOneSample) {
    Recorded r;
    EXPECT_EQ(r.host.splash_frames(), 80u);
    ASSERT_EQ(r.host.frames.size(), 81u);
    ASSERT_EQ(r.seen.size(), 81u);
    EXPECT_EQ(r.seen[0].distance_acc, 0u);
    for (std::size_t k = 1; k <= 80; ++k) {
        // The sample of frame k read the slider as the pump of frame k left it, and added its
        // one speed to the distance: a second sample in the frame would have added another.
        EXPECT_EQ(r.seen[k].adc_raw, 1500 + k) << "frame " << k;
        EXPECT_GT(r.seen[k].airspeed_native, 0u) << "frame " << k;
        EXPECT_EQ(r.seen[k].distance_acc - r.seen[k - 1].distance_acc, r.seen[k].airspeed_native)
            << "frame " << k;
        EXPECT_EQ(r.seen[k - 1].passes, 0u) << "frame " << k;
    }
    // The 80th sample came before the first pass, which itself had no sample due.
    EXPECT_EQ(r.seen[80].passes, 1u);
}

// The motion as the maker's and model's positions run through the animation.
TEST(Splash, NamesSlideIntoPlace) {
    Recorded r;
    const auto& frames = r.host.frames;
    struct Case {
        int frame;        // 1-based
        int maker_left;   // first lit column of the maker's name, -1 if none on screen
        int model_left;   // first lit column of the model name, -1 if none on screen
        int model_right;  // last lit column
    };
    const Case cases[] = {
        {1, -1, -1, -1}, {2, 112, -1, -1}, {13, 90, -1, -1}, {14, 88, -1, -1}, {15, 86, 0, 0},
        {16, 84, 0, 2},  {52, 12, 36, 74}, {53, 10, 38, 76}, {80, 10, 38, 76},
    };
    for (const Case& c : cases) {
        const LcdFrame& f = frames[static_cast<std::size_t>(c.frame - 1)];
        const Span maker = lit_span(f, 0, 5, LCD_WIDTH - 1, 20);
        const Span model = lit_span(f, 0, 28, 84, 43);
        EXPECT_EQ(maker.pixels > 0 ? maker.left : -1, c.maker_left) << "frame " << c.frame;
        EXPECT_EQ(model.pixels > 0 ? model.left : -1, c.model_left) << "frame " << c.frame;
        EXPECT_EQ(model.pixels > 0 ? model.right : -1, c.model_right) << "frame " << c.frame;
        if (c.maker_left >= 0) {
            EXPECT_EQ(maker.top, 5) << "frame " << c.frame;
            EXPECT_EQ(maker.bottom, 18) << "frame " << c.frame;  // capitals fill rows 0 to 6
        }
    }
    // Frame 15: the model name is centred on -18, so only its last two columns show, at 0 and 1.
    const LcdFrame& f15 = frames[14];
    for (int y = 0; y < 16; ++y) {
        const bool bit6 = (font_normal[('0' - 32) * 8 + 6] >> (y / 2)) & 1;
        EXPECT_EQ(lit(f15, 0, 28 + y), bit6) << "row " << y;
        EXPECT_FALSE(lit(f15, 1, 28 + y)) << "row " << y;
    }
    // The last frame: maker from column 10, model in columns 38 to 77 exactly as drawn there.
    LcdFrame expected{};
    text_normal(expected, 10, 5, "ORNIVEX AERO", 1, 1, 0);
    text_normal(expected, 38, 28, "KV-20", 1, 1, 0);
    for (int y = 5; y <= 43; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            if (y >= 40 && x >= 85) continue;  // the version stands there
            EXPECT_EQ(lit(frames[79], x, y), lit(expected, x, y)) << x << "," << y;
        }
    }
}

TEST(Splash, AddressAndVersionStandStill) {
    Recorded r;
    const auto& frames = r.host.frames;
    const Span version = lit_span(frames[0], 0, 36, LCD_WIDTH - 1, 50);
    EXPECT_GE(version.left, 85);
    EXPECT_LE(version.right, 108);
    EXPECT_EQ(version.top, 40);
    EXPECT_EQ(version.bottom, 46);
    const Span address = lit_span(frames[0], 0, 51, LCD_WIDTH - 1, 63);
    EXPECT_GT(address.pixels, 0);
    EXPECT_EQ(address.top, 56);
    EXPECT_LE(address.bottom, 62);
    // Centred on 57 within the width of the screen.
    EXPECT_GE(address.left, 1);
    EXPECT_LE(address.right, 112);
    for (std::size_t k = 0; k < 80; ++k) {
        for (int y = 36; y < LCD_HEIGHT; ++y) {
            for (int x = 0; x < LCD_WIDTH; ++x) {
                if (y <= 43 && x < 85) continue;  // the model name's rows
                ASSERT_EQ(lit(frames[k], x, y), lit(frames[0], x, y))
                    << "frame " << k + 1 << " at " << x << "," << y;
            }
        }
    }
}

TEST(Splash, GoldenFrames) {
    Recorded r;
    struct Case {
        int frame;
        const char* name;
    };
    for (const Case c : {Case{1, "splash_01"}, Case{15, "splash_15"}, Case{40, "splash_40"},
                         Case{80, "splash_80"}}) {
        EXPECT_GOLDEN(r.host.frames[static_cast<std::size_t>(c.frame - 1)], c.name);
    }
}

// "ON" again, or closing the window, ends the splash in the pump where it happens: the frame
// takes no sample and nothing more is drawn for the abandoned cycle.
TEST(Splash, AbandonedCycleStopsAtOnce) {
    struct Case {
        const char* what;
        bool close;
        std::uint64_t expected_splash_frames;
    };
    for (const Case c : {Case{"restart", false, 5 + 80}, Case{"close", true, 5}}) {
        Instrument in{};
        ScriptHost host(in);
        host.keep_frames = true;
        std::vector<std::uint32_t> raw_at_pump;
        host.on_pump = [&](ScriptHost& h) {
            raw_at_pump.push_back(h.instrument().adc_raw);
            h.slide(static_cast<std::uint32_t>(2000 + h.pumps));
            if (h.pumps == 5) {
                h.slide(4000);
                if (c.close) {
                    h.close();
                } else {
                    h.press_on();
                }
            }
        };
        host.run_passes(1);
        EXPECT_EQ(host.splash_frames(), c.expected_splash_frames) << c.what;
        EXPECT_EQ(host.after_close, 0u) << c.what;
        if (c.close) {
            EXPECT_TRUE(host.closed());
            EXPECT_EQ(in.adc_raw, 2004u) << "the abandoned frame sampled";
            continue;
        }
        ASSERT_GE(raw_at_pump.size(), 6u);
        EXPECT_EQ(raw_at_pump[5], 2004u) << "the abandoned frame sampled";
        EXPECT_EQ(host.power_cycles(), 2u);
        // The new cycle plays its splash from the start.
        EXPECT_EQ(std::memcmp(host.frames[5].bytes, host.frames[0].bytes, LCD_BYTES), 0);
    }
}

}  // namespace
}  // namespace kv20
