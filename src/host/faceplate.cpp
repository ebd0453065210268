#include "host/faceplate.h"

#include <string>

#include "host/jpeg_image.h"

namespace kv20::host {

// Written by the build from assets/faceplate.jpg: its bytes, and its pixels as faceplate_pixels
// decodes them (Format_RGB32, row after row).
extern const unsigned char faceplate_jpeg_bytes[];
extern const std::size_t faceplate_jpeg_bytes_size;
extern const unsigned char faceplate_pixel_bytes[];
extern const std::size_t faceplate_pixel_bytes_size;

std::span<const unsigned char> faceplate_jpeg() {
    return {faceplate_jpeg_bytes, faceplate_jpeg_bytes_size};
}

Result<QImage> faceplate_decode(std::span<const unsigned char> jpeg) {
    // The compiled-in picture was decoded by the build, by the same decoder: its pixels, read in
    // place.
    constexpr int row_bytes = FACEPLATE_SIZE * 4;
    if (jpeg.data() == faceplate_jpeg_bytes && jpeg.size() == faceplate_jpeg_bytes_size &&
        faceplate_pixel_bytes_size == std::size_t{row_bytes} * FACEPLATE_SIZE) {
        return QImage(faceplate_pixel_bytes, FACEPLATE_SIZE, FACEPLATE_SIZE, row_bytes,
                      QImage::Format_RGB32);
    }
    Result<QImage> picture = jpeg_decode(jpeg);
    if (!picture) return failure("The faceplate picture is damaged: " + picture.error());
    if (picture->width() != FACEPLATE_SIZE || picture->height() != FACEPLATE_SIZE) {
        return failure("The faceplate picture is " + std::to_string(picture->width()) + " x " +
                       std::to_string(picture->height()) + " pixels instead of 310 x 310.");
    }
    return picture;
}

QImage faceplate_image() {
    // The build made the pixels from these very bytes with this decoder, so this cannot fail.
    return *faceplate_decode(faceplate_jpeg());
}

}  // namespace kv20::host
