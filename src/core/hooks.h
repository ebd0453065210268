// Hooks of the panel instrument: hardware outputs and persistent storage. On the desktop they
// change nothing the instrument shows; they only count their calls (see HookCounts).
#pragma once

#include "core/instrument.h"

namespace kv20 {

// Storage of the settings, the held maximum and the flight log.
void settings_commit(Instrument& in);
void max_commit(Instrument& in);
void log_commit(Instrument& in);
// The panel erases its stored log here; without storage the in-memory log is left as it is.
void log_erase(Instrument& in);

// Outputs: the display's contrast and backlight, the alarm lamp's driver.
void contrast_apply(Instrument& in);
void hw_backlight_on(Instrument& in);
void hw_backlight_off(Instrument& in);
void hw_alarm_on(Instrument& in);
void hw_alarm_off(Instrument& in);

}  // namespace kv20
