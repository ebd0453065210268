// A picture of the LCD from a file's bytes, by its contents rather than its name: a PBM, or a PNG
// when the build reads PNG (frame_from_png_bytes).
#include "formats/picture.h"

namespace kv20::session {

namespace {

// Pictures of other kinds, told by their first bytes, so that the message names what the file is.
const char* other_picture_kind(const std::string& data) {
    const struct {
        const char* magic;
        const char* kind;
    } kinds[] = {{"\xFF\xD8\xFF", "a JPEG picture"},
                 {"GIF8", "a GIF picture"},
                 {"BM", "a BMP picture"},
                 {"RIFF", "a RIFF (WebP?) file"},
                 {"II*", "a TIFF picture"},
                 {"MM\0*", "a TIFF picture"},
                 {"P2", "a grey PGM picture"},
                 {"P3", "a colour PPM picture"},
                 {"P5", "a grey PGM picture"},
                 {"P6", "a colour PPM picture"},
                 {"<svg", "an SVG drawing"},
                 {"<?xml", "an XML file"}};
    for (const auto& k : kinds)
        if (data.starts_with(k.magic)) return k.kind;
    return nullptr;
}

}  // namespace

Result<LcdFrame> frame_from_picture_bytes(const std::string& name, const std::string& data,
                                          const Region& part) {
    if (data.starts_with("\x89PNG")) return frame_from_png_bytes(data, part);
    if (const char* kind = other_picture_kind(data)) {
        return failure(std::string(kind) +
                       ", not one the program compares: a PBM (P1 or P4) or a PNG written by "
                       "screenshot");
    }
    if (name.ends_with(".png") || name.ends_with(".PNG")) {
        return failure("named .png but not a PNG picture (it does not start as one)");
    }
    return frame_from_pbm_bytes(data, part);
}

}  // namespace kv20::session
