// The faceplate picture that is built into the program.
#pragma once

#include <QImage>
#include <span>

namespace kv20::host {

inline constexpr int FACEPLATE_SIZE = 310;

// The JFIF bytes as they were compiled in.
std::span<const unsigned char> faceplate_jpeg();

// Decodes the picture; anything but an intact 310 x 310 picture throws std::runtime_error with a
// message for the user. The compiled-in picture (faceplate_jpeg()) comes decoded by the build.
QImage faceplate_decode(std::span<const unsigned char> jpeg);

}  // namespace kv20::host
