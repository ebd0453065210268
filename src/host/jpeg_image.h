// Decoding a JFIF picture held in memory, with libjpeg.
#pragma once

#include <QImage>
#include <cstddef>
#include <span>
#include <stdexcept>

namespace kv20::host {

// A picture libjpeg refused; what() carries libjpeg's own words.
class JpegError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Decodes to an opaque 32-bit image (QImage::Format_RGB32). A damaged or truncated picture
// throws JpegError instead of ending the program or coming back half grey: libjpeg's warnings
// about damage count as errors here.
QImage jpeg_decode(std::span<const unsigned char> data);

}  // namespace kv20::host
