/*
 * Each hook adds one to its own counter in the instrument's record, outside the bytes same_state
 * compares.
 */
#include "core/hooks.h"

namespace kv20 {

void settings_commit(Instrument& in) {
    ++in.hook_counts.settings_commit;
}
void max_commit(Instrument& in) {
    ++in.hook_counts.max_commit;
}
void log_commit(Instrument& in) {
    ++in.hook_counts.log_commit;
}
void log_erase(Instrument& in) {
    ++in.hook_counts.log_erase;
}

// A counter that moves while a screen draws makes draw_screen leave that drawing invalid, so the
// next pass draws again instead of skipping.
void contrast_apply(Instrument& in) {
    ++in.hook_counts.contrast_apply;
}
void hw_backlight_on(Instrument& in) {
    ++in.hook_counts.hw_backlight_on;
}
void hw_backlight_off(Instrument& in) {
    ++in.hook_counts.hw_backlight_off;
}
void hw_alarm_on(Instrument& in) {
    ++in.hook_counts.hw_alarm_on;
}
void hw_alarm_off(Instrument& in) {
    ++in.hook_counts.hw_alarm_off;
}

}  // namespace kv20
