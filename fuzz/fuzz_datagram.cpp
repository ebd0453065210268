// Every byte string is one UDP datagram from the flight simulator; a value outside what the
// parser promises, a reading beyond the sensor's full scale or a memory error aborts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "link/airspeed_datagram.h"
#include "measure/sensor_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view datagram(reinterpret_cast<const char*>(data), size);
    const kv20::link::AirspeedDatagram d = kv20::link::parse_airspeed_datagram(datagram);
    if (size > kv20::link::DATAGRAM_MAX_BYTES && d.fault != kv20::link::DatagramFault::too_long) {
        std::fprintf(stderr, "a datagram of %zu bytes was not refused as too long\n", size);
        std::abort();
    }
    if (d.fault != kv20::link::DatagramFault::none) return 0;
    if (!std::isfinite(d.knots) || d.knots < 0.0 || d.knots > kv20::link::DATAGRAM_MAX_KNOTS) {
        std::fprintf(stderr, "accepted a value out of range: %g\n", d.knots);
        std::abort();
    }
    if (kv20::session::sensor_reading_for_knots(d.knots) > kv20::SENSOR_MAX) {
        std::fprintf(stderr, "reading beyond full scale for %g kt\n", d.knots);
        std::abort();
    }
    return 0;
}
