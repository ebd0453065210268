// Decodes the Fusion style's group frame picture when the program is built, so that the window's
// first paint does not: group_frame_pixels OUTPUT writes its width and height (two 32-bit
// numbers) and its pixels as a pixmap holds them (Format_ARGB32_Premultiplied, row after row).
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <cstdio>
#include <fstream>

#include "host/group_frame.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    // The picture lives in the widgets library's resources, there once the library is loaded.
    if (QWidget::staticMetaObject.className() == nullptr) return 1;
    // As a pixmap converts a picture with an alpha channel when it is made from a file.
    const QImage picture = QImage(kv20::host::group_frame_resource())
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    // A toolkit without the picture gives a size of 0 x 0, and the program leaves the style to
    // its own.
    const std::uint32_t size[2] = {static_cast<std::uint32_t>(picture.width()),
                                   static_cast<std::uint32_t>(picture.height())};
    out.write(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < picture.height(); ++y) {
        out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), picture.width() * 4);
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "group_frame_pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
