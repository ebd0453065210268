// Writes the program's icon as a PNG for the desktop entry: make_icon OUTPUT.png SIZE
#include <QImage>
#include <cstdio>
#include <cstdlib>

#include "host/app_icon.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png SIZE\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "make_icon: size must be 16 to 1024\n");
        return 2;
    }
    if (!kv20::host::app_icon_image(size).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
