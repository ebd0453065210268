#include "core/instrument.h"

namespace kv20 {

bool same_state(const Instrument& a, const Instrument& b) {
    // Compare everything but the counters: a copy of b that carries a's counters.
    Instrument b_with_a_counts = b;
    b_with_a_counts.hook_counts = a.hook_counts;
    return a == b_with_a_counts;
}

}  // namespace kv20
