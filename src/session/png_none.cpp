// Pictures without an image codec, for a build that has no QtGui (the web page's): screen checks
// read PBM files, and a screenshot says plainly that PNG is not built in.
#include "session/picture.h"

namespace kv20::session {

std::optional<LcdFrame> frame_from_png_bytes(const std::string&, std::string& error,
                                             const Region&) {
    error = "a PNG picture, which this build cannot read: use a PBM";
    return std::nullopt;
}

std::string write_lcd_png(const std::string&, const LcdFrame&) {
    return "this build writes no PNG pictures";
}

}  // namespace kv20::session
