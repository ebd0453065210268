// Any bytes as a picture of the LCD, PBM or PNG, of the whole LCD or of a part: no crash, no read
// out of bounds, and a picture that is read is the frame it shows, so it writes back as a PBM
// that reads to the same frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/picture.h"

namespace {

using kv20::LcdFrame;
using kv20::Region;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "picture reader: %s\n", what);
    std::abort();
}

// The first bytes choose the part of the LCD a check would name; the rest is the file.
Region part_from(const std::uint8_t*& data, std::size_t& size) {
    Region part;
    if (size < 5 || data[0] % 2 == 0) {
        if (size > 0) {
            ++data;
            --size;
        }
        return part;
    }
    part.x = data[1] % kv20::LCD_WIDTH;
    part.y = data[2] % kv20::LCD_HEIGHT;
    part.width = 1 + data[3] % (kv20::LCD_WIDTH - part.x);
    part.height = 1 + data[4] % (kv20::LCD_HEIGHT - part.y);
    data += 5;
    size -= 5;
    return part;
}

bool inside(const Region& part, int x, int y) {
    return x >= part.x && x < part.x + part.width && y >= part.y && y < part.y + part.height;
}

// whole: the same bytes read as a picture of the whole LCD, if they are one.
void check(const LcdFrame& frame, const Region& part, const kv20::Result<LcdFrame>& whole) {
    if (whole) {
        // A picture of the whole LCD stays one whatever part a check names.
        if (!(*whole == frame)) broken("a whole picture reads differently for a part");
    } else {
        for (int y = 0; y < kv20::LCD_HEIGHT; ++y)
            for (int x = 0; x < kv20::LCD_WIDTH; ++x)
                if (!inside(part, x, y) && kv20::lcd_test(frame, static_cast<std::uint8_t>(x),
                                                          static_cast<std::uint8_t>(y)))
                    broken("a pixel set outside the part the picture is of");
    }
    const auto again =
        kv20::session::frame_from_pbm_bytes(kv20::session::frame_to_plain_pbm(frame));
    if (!again) broken("a frame read does not read back from its own PBM");
    if (!(*again == frame)) broken("a frame read back from its own PBM differs");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Region part = part_from(data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const bool png : {false, true}) {
        const auto read = [&](const Region& of) {
            return png ? kv20::session::frame_from_png_bytes(bytes, of)
                       : kv20::session::frame_from_pbm_bytes(bytes, of);
        };
        const auto frame = read(part);
        if (frame) {
            check(*frame, part, read(Region{}));
        } else if (frame.error().empty()) {
            broken("a picture refused without a reason");
        }
    }
    return 0;
}
