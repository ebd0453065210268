// Pictures without an image codec, for a build that has no QtGui (the web page's): screen checks
// read PBM files, and a screenshot says plainly that PNG is not built in.
#include "formats/picture.h"

namespace kv20::session {

Result<LcdFrame> frame_from_png_bytes(const std::string&, const Region&) {
    return failure("a PNG picture, which this build cannot read: use a PBM");
}

Result<std::string> png_bytes(const LcdFrame&) {
    return failure("this build writes no PNG pictures");
}

}  // namespace kv20::session
