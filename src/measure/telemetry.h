// The once-per-second serial record, built as a line of text for the communications pane.
#pragma once

#include "core/instrument.h"

namespace kv20 {

void telemetry_build(Instrument& in);

}  // namespace kv20
