#include "core/splash.h"

namespace kv20 {

// The animation is drawn once the fonts exist; until then the splash is empty.
void splash(Instrument&, InstrumentHost&) {}

}  // namespace kv20
