#include "measure/telemetry.h"

namespace kv20 {

namespace {

// Appends "%X" of a byte: upper-case hexadecimal without leading zeros.
char* append_hex(char* out, std::uint8_t byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    if (byte >= 16) *out++ = digits[byte >> 4];
    *out++ = digits[byte & 15];
    return out;
}

// Appends "%d" of a byte.
char* append_decimal(char* out, std::uint8_t byte) {
    if (byte >= 100) *out++ = static_cast<char>('0' + byte / 100);
    if (byte >= 10) *out++ = static_cast<char>('0' + byte / 10 % 10);
    *out++ = static_cast<char>('0' + byte % 10);
    return out;
}

}  // namespace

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
    // "%X %d %X %X %X %X %X" of the seven bytes, as the panel prints them: at most 21 characters
    // and the zero, so the text always fits. The bytes after the zero are left as they are, as
    // snprintf leaves them.
    static_assert(TELEMETRY_TEXT_SIZE >= 22);
    char* out = in.telemetry_text;
    out = append_hex(out, p[0]);
    *out++ = ' ';
    out = append_decimal(out, p[1]);
    for (int i = 2; i < 7; ++i) {
        *out++ = ' ';
        out = append_hex(out, p[i]);
    }
    *out = '\0';
}

}  // namespace kv20
