/*
 * Turns an airspeed in knots into a sensor reading or a fault: live_value asks knots_fault first
 * and converts only a speed that passed.
 */
#include "session/live_airspeed.h"

#include <cmath>

#include "core/instrument.h"
#include "measure/sensor_reading.h"

namespace kv20::session {

const char* live_fault_text(LiveFault why) {
    switch (why) {
        case LiveFault::none:
            return "good";
        case LiveFault::empty:
            return "empty";
        case LiveFault::too_long:
            return "too long";
        case LiveFault::not_a_number:
            return "not a number";
        case LiveFault::not_understood:
            return "not the expected message";
        case LiveFault::not_finite:
            return "not finite";
        case LiveFault::negative:
            return "negative";
        case LiveFault::too_large:
            return "too large";
    }
    return "unknown";
}

LiveFault knots_fault(double knots) {
    // Tested first because NaN compares false against both bounds below and would otherwise end as
    // none.
    if (!std::isfinite(knots)) return LiveFault::not_finite;
    if (knots < 0.0) return LiveFault::negative;
    if (knots > LIVE_MAX_KNOTS) return LiveFault::too_large;
    return LiveFault::none;
}

LiveValue live_value(double knots) {
    const LiveFault fault = knots_fault(knots);
    if (fault != LiveFault::none) return {fault, 0};
    return {LiveFault::none, sensor_reading_for_knots(knots)};
}

std::uint32_t sensor_reading_for_knots(double knots) {
    // The negated test also sends NaN to 0; without it a caller that skipped knots_fault would
    // cast NaN to an integer, which is undefined.
    if (!(knots > 0.0)) return 0;
    // Capped before the cast; halves round away from zero, so 93.5 asks for 94 knots.
    const double whole = std::round(knots > LIVE_MAX_KNOTS ? LIVE_MAX_KNOTS : knots);
    const SensorChoice choice = sensor_reading_for(static_cast<std::uint32_t>(whole), UNIT_KNOTS);
    return choice.reading > SENSOR_MAX ? SENSOR_MAX : choice.reading;
}

}  // namespace kv20::session
