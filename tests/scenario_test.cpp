#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lcd/text.h"
#include "screens/screens.h"
#include "support/screen_fixture.h"
#include "support/script_host.h"

namespace kv20 {
namespace {

using test::ScriptHost;

// A script is a list of steps run one at a time between passes; a step returns true when it is
// done, and may post keys or move the slider. The host ticks once per pass, so time runs.
using Step = std::function<bool(ScriptHost&)>;

void run_script(ScriptHost& host, std::vector<Step> steps, std::uint64_t max_passes = 20000) {
    std::size_t next = 0;
    host.on_pump = [&](ScriptHost& h) {
        if (h.passes() == 0) return;  // the splash
        h.tick();
        if (next < steps.size() && steps[next](h)) ++next;
        if (next == steps.size() || h.passes() >= max_passes) h.press_off();
    };
    host.press_on();
    EXPECT_EQ(next, steps.size()) << "the script stopped at step " << next;
}

bool big_figure_shows(const Instrument& in, const char* text) {
    LcdFrame expected{};
    text_big(expected, 0, 3, text);
    return test::same_region(in.frame, expected, 0, 3, 65, 34);
}

TEST(Scenario, SpeedMaximumAlarmAndMenu) {
    Instrument in{};
    ScriptHost host(in);
    std::uint64_t mark = 0;
    bool lit_after_ack = false;
    bool digits_dark_after_ack = false;
    bool digits_lit_after_ack = false;
    const std::vector<Step> steps = {
        [](ScriptHost& h) {
            h.slide(300);
            return true;
        },
        // The filter settles one count low: 299 gives isqrt(4485) = 66 mph.
        [](ScriptHost& h) { return h.last_line == "FF 5 1 80 42 0 42"; },
        [](ScriptHost& h) { return big_figure_shows(h.instrument(), " 66"); },
        [](ScriptHost& h) {
            h.key(KEY_CW);
            return true;
        },
        [](ScriptHost& h) {
            EXPECT_EQ(h.instrument().current_screen, screen_max_airspeed);
            EXPECT_EQ(h.instrument().max_airspeed, 66u);
            h.slide(100);  // slow down, so the reset takes a lower figure
            return true;
        },
        [](ScriptHost& h) { return h.instrument().airspeed < 40; },
        [](ScriptHost& h) {
            h.key(KEY_F1);
            return true;
        },
        [](ScriptHost& h) {
            EXPECT_EQ(h.instrument().current_screen, screen_done);
            h.key(KEY_PUSH);
            return true;
        },
        [](ScriptHost& h) {
            EXPECT_EQ(h.instrument().current_screen, screen_main);
            EXPECT_LT(h.instrument().max_airspeed, 40u);
            h.slide(1000);  // 122 mph, over the high alarm
            return true;
        },
        [](ScriptHost& h) { return h.lamp_lit && h.instrument().alarm_active == 1; },
        [&](ScriptHost& h) {
            h.key(KEY_F2);  // only acknowledges
            mark = h.passes();
            return true;
        },
        [&](ScriptHost& h) {
            Instrument& st = h.instrument();
            EXPECT_EQ(st.current_screen, screen_main);
            EXPECT_EQ(st.alarm_ack, 1);
            // The pass that took the key drove the lamp before the screen saw it.
            if (h.passes() > mark + 1) lit_after_ack |= h.lamp_lit;
            const bool dark = test::lit_count(st.frame, 0, 3, 65, 34) == 0;
            digits_dark_after_ack |= dark;
            digits_lit_after_ack |= !dark;
            return h.passes() > mark + 30;  // three seconds, five blink phases
        },
        [](ScriptHost& h) {
            h.key(KEY_PUSH);
            return true;
        },
        [](ScriptHost& h) {
            EXPECT_EQ(h.instrument().current_screen, screen_main_menu);
            h.key(KEY_PUSH);
            return true;
        },
        [](ScriptHost& h) { return h.instrument().current_screen == screen_main; },
    };
    run_script(host, steps);
    EXPECT_FALSE(lit_after_ack) << "the lamp stays dark once acknowledged";
    EXPECT_TRUE(digits_dark_after_ack && digits_lit_after_ack)
        << "the digits go on flashing while the condition holds";
    EXPECT_GT(in.airspeed, 80u);
}

}  // namespace
}  // namespace kv20
