#include "host/jpeg_image.h"

#include <csetjmp>
#include <cstdio>

// jpeglib.h expects size_t and FILE to be declared before it.
#include <jpeglib.h>

namespace kv20::host {

namespace {

// libjpeg's own error handler calls exit(); ours jumps back to the decoder with the message.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf back;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void on_error(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->back, 1);
}

// Level -1 is a warning about damaged data (a premature end, a corrupt segment): libjpeg would
// carry on and fill the rest with grey, which is no way to show a faceplate.
void on_message(j_common_ptr cinfo, int level) {
    if (level < 0) on_error(cinfo);
}

// Kept free of C++ objects with destructors, since longjmp leaves this frame by no ordinary path.
bool decode_into(const unsigned char* data, unsigned long size, QImage* out, char* message) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = on_error;
    err.pub.emit_message = on_message;
    if (setjmp(err.back) != 0) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    // Straight into the 32-bit pixels the screen's pixmaps use, so showing the picture needs no
    // second conversion; the opaque alpha byte is what libjpeg-turbo writes.
    cinfo.out_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&cinfo);
    *out = QImage(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height),
                  QImage::Format_RGB32);
    if (out->isNull()) {
        jpeg_destroy_decompress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "picture of %u x %u pixels is too large",
                      cinfo.output_width, cinfo.output_height);
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->scanLine(static_cast<int>(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

Result<QImage> jpeg_decode(std::span<const unsigned char> data) {
    if (data.empty()) return failure("the picture is empty");
    QImage image;
    char message[JMSG_LENGTH_MAX] = {};
    if (!decode_into(data.data(), static_cast<unsigned long>(data.size()), &image, message)) {
        return failure(message);
    }
    return image;
}

}  // namespace kv20::host
