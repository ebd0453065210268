// Where a file's bytes go as they are made: a recording, the telemetry lines, an animation, a
// report. Whoever opens one decides where the bytes land (a file on the disk, a download, memory)
// and whether they show there as they come or only once closed.
#pragma once

#include <string_view>

#include "base/result.h"

namespace kv20 {

class TextOutput {
  public:
    virtual ~TextOutput() = default;
    virtual Status write(std::string_view text) = 0;
    // Ends the file; a write whose error shows only now is reported here.
    virtual Status close() = 0;
};

}  // namespace kv20
