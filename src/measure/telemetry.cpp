#include "measure/telemetry.h"

#include <cstdio>

namespace kv20 {

void telemetry_build(Instrument& in) {
    std::uint8_t* p = in.telemetry_packet;
    p[0] = 0xFF;
    p[1] = 5;
    p[2] = 1;
    p[3] = 0x80;
    in.telemetry_speed = in.airspeed_native;
    p[4] = static_cast<std::uint8_t>(in.telemetry_speed % 256);
    p[5] = static_cast<std::uint8_t>((in.telemetry_speed / 256) % 256);
    p[6] = static_cast<std::uint8_t>((p[4] + p[5]) % 256);
    std::snprintf(in.telemetry_text, sizeof in.telemetry_text, "%X %d %X %X %X %X %X",
                  unsigned{p[0]}, int{p[1]}, unsigned{p[2]}, unsigned{p[3]}, unsigned{p[4]},
                  unsigned{p[5]}, unsigned{p[6]});
}

}  // namespace kv20
