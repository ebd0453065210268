#include "measure/sensor_reading.h"

#include "core/instrument.h"
#include "core/settings.h"
#include "measure/airspeed.h"

namespace kv20 {

std::uint32_t settled_speed(std::uint32_t reading, std::uint8_t unit) {
    Instrument in{};
    load_defaults(in);
    load_cal_defaults(in);
    in.settings.asi_unit = unit;
    in.adc_input = reading;
    // The filters only move towards the reading, so the accumulator stops changing within a few
    // dozen samples; the bound only guards against a filter that never settles.
    for (int sample = 0; sample < 1000; ++sample) {
        const std::uint32_t before = in.filter_acc;
        asi_sample(in);
        if (sample > 0 && in.filter_acc == before) break;
    }
    return in.airspeed;
}

SensorChoice sensor_reading_for(std::uint32_t speed, std::uint8_t unit) {
    if (speed == 0) return {0, true};
    if (settled_speed(SENSOR_MAX, unit) < speed) return {SENSOR_MAX, false};
    // The shown speed never falls as the reading rises: search for the first reading that shows it.
    std::uint32_t low = 0;
    std::uint32_t high = SENSOR_MAX;
    while (low < high) {
        const std::uint32_t mid = low + (high - low) / 2;
        if (settled_speed(mid, unit) >= speed) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    return {low, true};
}

}  // namespace kv20
