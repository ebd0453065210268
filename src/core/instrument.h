// The one state record of the instrument. Every field is unsigned 8 or 32 bits and the whole
// record is zero when the program starts; power-up resets only what it lists.
#pragma once

#include <cstdint>

#include "lcd/frame.h"

namespace kv20 {

struct Instrument;

// A screen draws itself into the cleared frame and then consumes the pending key.
using ScreenFn = void (*)(Instrument&);

// Input codes. Any other value is consumed without effect, so this is not an enum class.
using KeyEvent = std::uint8_t;
inline constexpr KeyEvent KEY_NONE = 0;
inline constexpr KeyEvent KEY_PUSH = 1;
inline constexpr KeyEvent KEY_CW = 2;
inline constexpr KeyEvent KEY_CCW = 3;
inline constexpr KeyEvent KEY_F1 = 4;
inline constexpr KeyEvent KEY_F2 = 5;

inline constexpr std::uint8_t UNIT_MPH = 0;
inline constexpr std::uint8_t UNIT_KMH = 1;
inline constexpr std::uint8_t UNIT_KNOTS = 2;

inline constexpr std::uint8_t FILTER_NONE = 0;
inline constexpr std::uint8_t FILTER_FAST = 1;
inline constexpr std::uint8_t FILTER_SLOW = 2;

struct Settings {
    std::uint8_t contrast;
    std::uint8_t backlight_on;
    std::uint32_t asi_span;
    std::uint32_t low_alarm_speed;
    std::uint8_t low_alarm_on;
    std::uint32_t high_alarm_speed;
    std::uint8_t high_alarm_on;
    std::uint8_t asi_filter;
    std::uint8_t asi_unit;
    std::uint8_t dist_zero_auto;
    std::uint8_t hour_fract_dec;
    std::uint8_t flight_detect_auto;
    std::uint32_t vs_speed;
    std::uint32_t vf_speed;
    std::uint32_t vno_speed;
    std::uint32_t vne_speed;
    std::uint8_t cal_percent;
    std::uint32_t zero_offset;
    std::uint32_t flight_to_speed;

    bool operator==(const Settings&) const = default;
};

inline constexpr int FLIGHT_LOG_ENTRIES = 24;

// 24 hour bytes followed by 24 minute bytes; an hours value of 100 or more marks an empty slot.
struct FlightLog {
    std::uint8_t hours[FLIGHT_LOG_ENTRIES];
    std::uint8_t minutes[FLIGHT_LOG_ENTRIES];

    bool operator==(const FlightLog&) const = default;
};
static_assert(sizeof(FlightLog) == 48);

// How often each hook of the panel instrument was called. The hooks stand for hardware and
// storage this simulator does not have; counting them lets tests see they are called where the
// panel calls them. Nothing in the instrument reads these.
struct HookCounts {
    std::uint32_t settings_commit;
    std::uint32_t max_commit;
    std::uint32_t contrast_apply;
    std::uint32_t hw_backlight_on;
    std::uint32_t hw_backlight_off;
    std::uint32_t hw_alarm_on;
    std::uint32_t hw_alarm_off;
    std::uint32_t log_commit;
    std::uint32_t log_erase;

    bool operator==(const HookCounts&) const = default;
};

inline constexpr int TELEMETRY_TEXT_SIZE = 50;

struct Instrument {
    Settings settings;

    // Measurement.
    std::uint32_t adc_input;
    std::uint32_t adc_raw;
    std::uint32_t airspeed;
    std::uint32_t airspeed_native;
    std::uint32_t max_airspeed;
    std::uint32_t filter_acc;
    std::uint32_t distance_acc;
    std::uint8_t alarm_active;
    std::uint8_t alarm_ack;

    // Flight.
    std::uint8_t in_flight;
    std::uint8_t flight_counted;
    std::uint8_t flight_sec;
    std::uint8_t flight_min;
    std::uint8_t flight_hour;
    std::uint8_t flight_timeout;
    FlightLog flight_log;

    // Telemetry.
    std::uint8_t telemetry_packet[7];
    std::uint32_t telemetry_speed;
    char telemetry_text[TELEMETRY_TEXT_SIZE];

    // User interface.
    KeyEvent pending_key;
    ScreenFn current_screen;
    ScreenFn return_screen;
    std::uint8_t cursor;
    std::uint8_t editing;
    std::uint8_t edit_step;
    std::uint8_t factory_mode;

    // Timing and power.
    std::uint8_t sample_divider;
    std::uint8_t second_divider;
    std::uint8_t blink_phase;
    std::uint8_t sample_due;
    std::uint8_t second_due;
    std::uint8_t power_off;

    LcdFrame frame;

    HookCounts hook_counts;

    // Field by field, so padding never makes two equal states differ.
    bool operator==(const Instrument&) const = default;
};

// Whether two records hold the same instrument state. The hook counters are left out: only tests
// read them, and a pass that changes nothing else would change nothing the next time either.
bool same_state(const Instrument& a, const Instrument& b);

}  // namespace kv20
