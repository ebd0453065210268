// The faceplate picture that is built into the program.
#pragma once

#include <QImage>
#include <span>

#include "base/result.h"

namespace kv20::host {

inline constexpr int FACEPLATE_SIZE = 310;

// The JFIF bytes as they were compiled in.
std::span<const unsigned char> faceplate_jpeg();

// Decodes the picture; anything but an intact 310 x 310 picture is an error with a message for
// the user. The compiled-in picture (faceplate_jpeg()) comes decoded by the build.
Result<QImage> faceplate_decode(std::span<const unsigned char> jpeg);
// The compiled-in picture, as the build decoded it.
QImage faceplate_image();

}  // namespace kv20::host
