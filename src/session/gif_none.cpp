// For a build without giflib (the web page's): an animation is refused with a reason.
#include "session/gif.h"

namespace kv20::session {

Status write_gif(const std::string&, const FrameLog&, SimTime, int) {
    return failure("this build writes no GIF animations");
}

}  // namespace kv20::session
