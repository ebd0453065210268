// Reading a picture of the LCD from a file, by its contents rather than its name: a PBM, or a PNG
// when the build reads PNG (frame_from_png_bytes).
#include "session/picture.h"
#include "session/whole_file.h"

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

std::optional<LcdFrame> read_lcd_picture(const std::string& path, std::string& error,
                                         const Region& part) {
    const WholeFile file = read_whole_file(path, PICTURE_FILE_MAX_BYTES);
    if (!file.bytes) {
        error = file.folder ? "is a folder, not a picture" : file_problem(file);
        return std::nullopt;
    }
    const std::string& data = *file.bytes;
    if (data.starts_with("\x89PNG")) return frame_from_png_bytes(data, error, part);
    if (const char* kind = other_picture_kind(data)) {
        error = std::string(kind) +
                ", not one the program compares: a PBM (P1 or P4) or a PNG written by screenshot";
        return std::nullopt;
    }
    if (path.ends_with(".png") || path.ends_with(".PNG")) {
        error = "named .png but not a PNG picture (it does not start as one)";
        return std::nullopt;
    }
    return frame_from_pbm_bytes(data, error, part);
}

}  // namespace kv20::session
