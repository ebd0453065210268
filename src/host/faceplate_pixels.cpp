// Decodes the faceplate picture when the program is built, so that the program does not decode it
// at every start: faceplate_pixels INPUT.jpg OUTPUT writes the 310 x 310 pixels as QImage's
// Format_RGB32 holds them, row after row, with the decoder the program would use.
#include <QImage>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/faceplate.h"
#include "host/jpeg_image.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.jpg OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> jpeg((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (!in.is_open() || jpeg.empty()) {
        std::fprintf(stderr, "faceplate_pixels: cannot read %s\n", argv[1]);
        return 1;
    }
    const kv20::Result<QImage> decoded = kv20::host::jpeg_decode(jpeg);
    if (!decoded) {
        std::fprintf(stderr, "faceplate_pixels: %s: %s\n", argv[1], decoded.error().c_str());
        return 1;
    }
    const QImage& picture = *decoded;
    constexpr int side = kv20::host::FACEPLATE_SIZE;
    if (picture.size() != QSize(side, side) || picture.format() != QImage::Format_RGB32) {
        std::fprintf(stderr, "faceplate_pixels: %s is not a %d x %d picture\n", argv[1], side,
                     side);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    for (int y = 0; y < side; ++y) {
        out.write(reinterpret_cast<const char*>(picture.constScanLine(y)), side * 4);
    }
    out.close();
    if (!out) {
        std::fprintf(stderr, "faceplate_pixels: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
