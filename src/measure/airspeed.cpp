/*
 * Turns the sensor reading into an airspeed, one asi_sample call at a time. The reading loses its
 * zero offset, passes a filter whose accumulator carries over between samples, and becomes mph
 * through a square root and the calibration. Distance adds up that mph, while the maximum and the
 * alarm limits are compared in the selected unit.
 */
#include "measure/airspeed.h"

#include "core/hooks.h"

namespace kv20 {

namespace {

// Differences above this are a sensor glitch, not a speed.
constexpr std::uint32_t MAX_DIFFERENCE = 32768;
constexpr std::uint32_t MAX_MPH = 250;
constexpr std::uint32_t MIN_MPH = 16;

// A reading below the offset gives 0 instead of wrapping round.
std::uint32_t zeroed(std::uint32_t raw, std::uint32_t offset) {
    const std::uint32_t v = raw >= offset ? raw - offset : 0;
    return v > MAX_DIFFERENCE ? 0 : v;
}

// The accumulator settles near twice the input in fast mode and four times in slow, hence the
// final shifts. Rounding down can leave it short: a steady 10 from zero takes the fast one through
// 10, 15, 17, 18 to 19, returned as 9.
std::uint32_t filtered(Instrument& in, std::uint32_t v) {
    switch (in.settings.asi_filter) {
        case FILTER_FAST:
            in.filter_acc = (2 * v + in.filter_acc) >> 1;
            return in.filter_acc >> 1;
        case FILTER_SLOW:
            in.filter_acc = (3 * in.filter_acc + 4 * v) >> 2;
            return in.filter_acc >> 2;
        default:
            return v;
    }
}

std::uint32_t in_unit(std::uint32_t mph, std::uint8_t unit) {
    switch (unit) {
        case UNIT_KMH:
            return mph * 1609 / 1000;
        case UNIT_KNOTS:
            return mph * 869 / 1000;
        default:
            return mph;
    }
}

}  // namespace

std::uint32_t read_adc(Instrument& in) {
    return in.adc_input;
}

std::int32_t isqrt(std::int32_t n) {
    std::int32_t result = 0;
    for (std::int32_t bit = 1 << 28; bit != 0; bit /= 4) {
        const std::int32_t t = result + bit;
        result /= 2;
        if (t <= n) {
            n -= t;
            result += bit;
        }
    }
    return result;
}

bool alarm_condition(const Instrument& in) {
    const Settings& s = in.settings;
    if (s.high_alarm_on == 1 && in.airspeed > s.high_alarm_speed) return true;
    return s.low_alarm_on == 1 && in.airspeed < s.low_alarm_speed && in.in_flight == 1;
}

void max_reset(Instrument& in) {
    in.max_airspeed = in.airspeed;
    max_commit(in);
}

void asi_sample(Instrument& in) {
    in.adc_raw = read_adc(in);
    const std::uint32_t v = filtered(in, zeroed(in.adc_raw, in.settings.zero_offset));
    std::uint32_t s = static_cast<std::uint32_t>(isqrt(static_cast<std::int32_t>(15 * v)));
    s = s * in.settings.cal_percent / 100;
    if (s > MAX_MPH) s = MAX_MPH;
    if (s < MIN_MPH) s = 0;
    in.distance_acc += s;
    in.airspeed_native = s;
    in.airspeed = in_unit(s, in.settings.asi_unit);
    if (in.airspeed > in.max_airspeed) in.max_airspeed = in.airspeed;
    if (alarm_condition(in)) {
        in.alarm_active = 1;
    } else {
        in.alarm_active = 0;
        // Cleared with the condition, so an old acknowledgement does not carry over to the next
        // alarm.
        in.alarm_ack = 0;
    }
}

}  // namespace kv20
