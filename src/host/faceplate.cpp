#include "host/faceplate.h"

#include <stdexcept>
#include <string>

#include "host/jpeg_image.h"

namespace kv20::host {

// Written by the build from assets/faceplate.jpg.
extern const unsigned char faceplate_jpeg_bytes[];
extern const std::size_t faceplate_jpeg_bytes_size;

std::span<const unsigned char> faceplate_jpeg() {
    return {faceplate_jpeg_bytes, faceplate_jpeg_bytes_size};
}

QImage faceplate_decode(std::span<const unsigned char> jpeg) {
    QImage picture;
    try {
        picture = jpeg_decode(jpeg);
    } catch (const JpegError& e) {
        throw std::runtime_error(std::string("The faceplate picture is damaged: ") + e.what());
    }
    if (picture.width() != FACEPLATE_SIZE || picture.height() != FACEPLATE_SIZE) {
        throw std::runtime_error("The faceplate picture is " + std::to_string(picture.width()) +
                                 " x " + std::to_string(picture.height()) +
                                 " pixels instead of 310 x 310.");
    }
    return picture;
}

}  // namespace kv20::host
