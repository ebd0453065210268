// Hooks of the panel instrument: hardware outputs and persistent storage. On the desktop they
// change nothing the instrument shows; they only count their calls (see HookCounts).
#pragma once

#include "core/instrument.h"

namespace kv20 {

void settings_commit(Instrument& in);
void max_commit(Instrument& in);
void contrast_apply(Instrument& in);
void hw_backlight_on(Instrument& in);
void hw_backlight_off(Instrument& in);
void hw_alarm_on(Instrument& in);
void hw_alarm_off(Instrument& in);

}  // namespace kv20
