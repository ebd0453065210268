#include "core/splash.h"

#include <cstdint>

#include "core/power.h"
#include "lcd/text.h"
#include "measure/airspeed.h"

namespace kv20 {

namespace {

constexpr const char* MAKER_NAME = "ORNIVEX AERO";
constexpr const char* MODEL_NAME = "KV-20";
// Centred in the small font on column 57, so it must stay within 19 characters.
constexpr const char* MAKER_WEB = "ornivexaero.com";
constexpr const char* VERSION = "1.06";

constexpr std::int8_t MAKER_START_X = 114;
constexpr std::int8_t MAKER_STOP_X = 10;
constexpr std::int8_t MODEL_START_X = -20;
constexpr std::int8_t MODEL_STOP_X = 57;
// The model name waits until the maker's name has cleared this column.
constexpr std::int8_t MODEL_GO_X = 88;
constexpr std::uint8_t NO_INVERT = 100;

// The positions are signed while they slide; the text routines see the same byte as unsigned,
// which is what lets the model name enter from beyond the left edge.
std::uint8_t as_pen(std::int8_t x) {
    return static_cast<std::uint8_t>(x);
}

}  // namespace

void splash(Instrument& in, InstrumentHost& host) {
    // The frames below are not a screen's: the first pass after them must draw.
    forget_drawing(in);
    std::int8_t maker_x = MAKER_START_X;
    std::int8_t model_x = MODEL_START_X;
    for (int frame = SPLASH_FRAMES; frame > 0; --frame) {
        lcd_clear(in.frame);
        text_normal(in.frame, as_pen(maker_x), 5, MAKER_NAME, TEXT_DOUBLE_HEIGHT, PLOT_SET,
                    TEXT_PLAIN);
        if (maker_x > MAKER_STOP_X) maker_x = static_cast<std::int8_t>(maker_x - 2);
        text_normal_centered(in.frame, as_pen(model_x), 28, MODEL_NAME, TEXT_DOUBLE_HEIGHT,
                             PLOT_SET, TEXT_PLAIN);
        if (maker_x < MODEL_GO_X && model_x < MODEL_STOP_X) {
            model_x = static_cast<std::int8_t>(model_x + 2);
        }
        text_small_centered(in.frame, 57, 56, MAKER_WEB, NO_INVERT);
        text_small(in.frame, 85, 40, VERSION, NO_INVERT);
        host.present_lcd();
        host.pump_messages();
        // "ON" again or a closing window ends this power cycle here, before anything else runs.
        if (host.cycle_abandoned()) return;
        asi_sample(in);
    }
}

}  // namespace kv20
