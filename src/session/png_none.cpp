// Pictures without an image codec, for a build that has no QtGui (the web page's): screen checks
// read PBM files, and a screenshot says plainly that PNG is not built in.
#include <fstream>
#include <sstream>

#include "session/picture.h"

namespace kv20::session {

std::optional<LcdFrame> read_lcd_picture(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    const std::string data = bytes.str();
    if (data.starts_with("\x89PNG")) {
        error = "a PNG picture, which this build cannot read: use a PBM";
        return std::nullopt;
    }
    return frame_from_pbm_bytes(data, error);
}

std::string write_lcd_png(const std::string&, const LcdFrame&) {
    return "this build writes no PNG pictures";
}

}  // namespace kv20::session
