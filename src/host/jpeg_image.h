// Decoding a JFIF picture held in memory, with libjpeg.
#pragma once

#include <QImage>
#include <cstddef>
#include <span>

#include "base/result.h"

namespace kv20::host {

// Decodes to an opaque 32-bit image (QImage::Format_RGB32). A damaged or truncated picture is an
// error in libjpeg's own words, instead of ending the program or coming back half grey:
// libjpeg's warnings about damage count as errors here.
Result<QImage> jpeg_decode(std::span<const unsigned char> data);

}  // namespace kv20::host
