// Pictures without an image codec, for a build that has no QtGui (the web page's): screen checks
// read PBM files, and a screenshot says plainly that PNG is not built in.
#include "session/picture.h"
#include "session/whole_file.h"

namespace kv20::session {

std::optional<LcdFrame> read_lcd_picture(const std::string& path, std::string& error,
                                         const Region& part) {
    const WholeFile file = read_whole_file(path);
    if (!file.bytes) {
        error = file.folder ? "is a folder, not a picture" : "cannot read " + path;
        return std::nullopt;
    }
    if (file.bytes->starts_with("\x89PNG")) {
        error = "a PNG picture, which this build cannot read: use a PBM";
        return std::nullopt;
    }
    return frame_from_pbm_bytes(*file.bytes, error, part);
}

std::string write_lcd_png(const std::string&, const LcdFrame&) {
    return "this build writes no PNG pictures";
}

}  // namespace kv20::session
