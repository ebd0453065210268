// The one state record of the instrument. Every field is unsigned 8 or 32 bits and the whole
// record is zero when the program starts; power-up resets only what it lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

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

// The 32-bit settings come first and the 8-bit ones after them, so that no padding lies between
// them (see Instrument).
struct Settings {
    std::uint32_t asi_span;
    std::uint32_t low_alarm_speed;
    std::uint32_t high_alarm_speed;
    std::uint32_t vs_speed;
    std::uint32_t vf_speed;
    std::uint32_t vno_speed;
    std::uint32_t vne_speed;
    std::uint32_t zero_offset;
    std::uint32_t flight_to_speed;
    std::uint8_t contrast;
    std::uint8_t backlight_on;
    std::uint8_t low_alarm_on;
    std::uint8_t high_alarm_on;
    std::uint8_t asi_filter;
    std::uint8_t asi_unit;
    std::uint8_t dist_zero_auto;
    std::uint8_t hour_fract_dec;
    std::uint8_t flight_detect_auto;
    std::uint8_t cal_percent;
    // No setting: the two bytes the record would otherwise leave as padding. Always zero.
    std::uint8_t spare[2];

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

// The bytes at the start of the record that a screen draws from: every field before
// sample_divider, the first of those only the run loop keeps (checked below). Update the figure
// when a field moves across that line.
inline constexpr std::size_t DRAWING_INPUT_BYTES = 131 + 2 * sizeof(ScreenFn);

// The run loop's memory of its last drawing (see run_pass). Not part of the instrument's state.
struct DrawnFrom {
    // The drawing inputs as the last drawing found them.
    std::uint8_t inputs[DRAWING_INPUT_BYTES];
    // 1 when that drawing changed nothing but the frame, so drawing from the same inputs again
    // would change nothing at all.
    std::uint8_t valid;
    // Rounds the size up to a multiple of 8, so the record ends without padding.
    std::uint8_t spare[8 - (DRAWING_INPUT_BYTES + 1) % 8];

    bool operator==(const DrawnFrom&) const = default;
};

struct Instrument {
    // --- The drawing inputs: what a screen may read or change besides the frame and the hook
    // counters. A screen's drawing and all it does are a function of these fields alone.
    Settings settings;

    // User interface.
    ScreenFn current_screen;
    ScreenFn return_screen;

    // Measurement.
    std::uint32_t adc_raw;
    std::uint32_t airspeed;
    std::uint32_t airspeed_native;
    std::uint32_t max_airspeed;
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

    // User interface.
    KeyEvent pending_key;
    std::uint8_t cursor;
    std::uint8_t editing;
    std::uint8_t edit_step;
    std::uint8_t factory_mode;

    // Timing and power.
    std::uint8_t blink_phase;
    std::uint8_t power_off;

    // --- Kept by the run loop, the tick and the sample alone: no screen reads or writes them.
    // Timing.
    std::uint8_t sample_divider;
    std::uint8_t second_divider;
    std::uint8_t sample_due;
    std::uint8_t second_due;

    // Telemetry.
    std::uint8_t telemetry_packet[7];
    char telemetry_text[TELEMETRY_TEXT_SIZE];
    std::uint32_t telemetry_speed;

    // Measurement: the sensor's reading as the host gives it, and the airspeed filter.
    std::uint32_t adc_input;
    std::uint32_t filter_acc;

    // --- Drawn by the screens (and the splash) alone; a host only reads it.
    LcdFrame frame;

    HookCounts hook_counts;

    DrawnFrom drawn_from;

    // Field by field.
    bool operator==(const Instrument&) const = default;
};

// Every byte of the record belongs to a field, so two records hold the same fields exactly when
// their bytes are the same: the run loop compares states as bytes. Adding a field may call for a
// spare byte or a new DRAWING_INPUT_BYTES.
static_assert(std::has_unique_object_representations_v<Instrument>,
              "the instrument record must have no padding");
static_assert(offsetof(Instrument, sample_divider) == DRAWING_INPUT_BYTES,
              "the drawing inputs end where the run loop's own fields begin");

// The record's state before the frame: the drawing inputs and the run loop's own fields.
inline constexpr std::size_t STATE_BYTES_BEFORE_FRAME = offsetof(Instrument, frame);

// Whether two records hold the same instrument state, frame included. The hook counters and the
// run loop's memory of its drawing are left out: only tests read the counters, and a pass that
// changes nothing else would change nothing the next time either.
bool same_state(const Instrument& a, const Instrument& b);

}  // namespace kv20
