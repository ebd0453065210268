// For a build without giflib (the web page's): an animation is refused with a reason.
#include "formats/gif.h"

namespace kv20::session {

Status write_gif(TextOutput& out, const FrameLog&, SimTime, int) {
    (void)out.close();
    return failure("this build writes no GIF animations");
}

}  // namespace kv20::session
