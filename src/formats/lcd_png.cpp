// Pictures that need an image codec: QtGui's QImage reads and writes PNG without any application
// object, so a headless run stays free of a display.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include "formats/picture.h"

namespace kv20::session {

namespace {

// With an LCD of 114 x 64 and a scale of 2 these come to 228 x 128, the size that the error
// message in frame_from_png_bytes spells out as text, so the two have to change together.
constexpr int PNG_WIDTH = LCD_WIDTH * PICTURE_SCALE;
constexpr int PNG_HEIGHT = LCD_HEIGHT * PICTURE_SCALE;

QRgb opaque(std::uint32_t rgb) {
    return 0xFF000000u | rgb;
}

}  // namespace

// Takes the upper left pixel of a block as the LCD pixel's value and holds the block's other
// pixels against it, so a picture that was scaled or edited fails instead of being rounded to
// something near.
Result<LcdFrame> frame_from_png_bytes(const std::string& bytes, const Region& part) {
    QImage image;
    // Naming the format keeps QImage from probing the bytes for its other formats.
    if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                            static_cast<int>(bytes.size()), "PNG")) {
        return failure("not a readable PNG picture");
    }
    Region at;  // the whole LCD, unless the picture is of the part
    if (image.width() == part.width * PICTURE_SCALE &&
        image.height() == part.height * PICTURE_SCALE)
        at = part;
    // For a part of 20 x 8 a 40 x 16 picture is taken as the part and a 228 x 128 one as the whole
    // LCD.
    if (image.width() != at.width * PICTURE_SCALE || image.height() != at.height * PICTURE_SCALE) {
        std::string error = "the PNG is " + std::to_string(image.width()) + " x " +
                            std::to_string(image.height()) +
                            " pixels, not the 228 x 128 of a screenshot";
        if (!part.whole()) {
            error += " or the " + std::to_string(part.width * PICTURE_SCALE) + " x " +
                     std::to_string(part.height * PICTURE_SCALE) + " of the rectangle's " +
                     std::to_string(part.width) + " x " + std::to_string(part.height) +
                     " at twice its size";
        }
        error += ": only the program's own screenshots (or a PBM) can be compared";
        return failure(error);
    }
    // A PNG may hold a palette, greys or alpha; in this format the comparison rests on red, green
    // and blue alone.
    image = image.convertToFormat(QImage::Format_RGB32);
    LcdFrame frame{};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = image.pixel(x, y) | 0xFF000000u;
            const bool set = px == opaque(PICTURE_SET_RGB);
            if (!set && px != opaque(PICTURE_CLEAR_RGB)) {
                return failure("pixel (" + std::to_string(x) + "," + std::to_string(y) +
                               ") is neither of the LCD's two colours: not a picture written by "
                               "screenshot");
            }
            const auto lx = static_cast<std::uint8_t>(at.x + x / PICTURE_SCALE);
            const auto ly = static_cast<std::uint8_t>(at.y + y / PICTURE_SCALE);
            // Rows and columns run upwards, so a block's upper left pixel is plotted before its
            // other three are tested. Clear blocks plot nothing and rely on the frame starting
            // zeroed.
            const bool first_of_block = x % PICTURE_SCALE == 0 && y % PICTURE_SCALE == 0;
            if (first_of_block) {
                if (set) lcd_plot(frame, lx, ly, PLOT_SET);
            } else if (set != lcd_test(frame, lx, ly)) {
                return failure("the 2 x 2 block at (" + std::to_string(x / PICTURE_SCALE * 2) +
                               "," + std::to_string(y / PICTURE_SCALE * 2) +
                               ") is not of one colour: not a picture written by screenshot");
            }
        }
    }
    return frame;
}

Result<std::string> png_bytes(const LcdFrame& frame) {
    QImage image(PNG_WIDTH, PNG_HEIGHT, QImage::Format_RGB32);
    // The stride counts pixels, not bytes: 912 bytes a line make 228.
    render_lcd_argb(frame, PICTURE_SCALE, reinterpret_cast<std::uint32_t*>(image.bits()),
                    static_cast<std::size_t>(image.bytesPerLine()) / sizeof(std::uint32_t));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return failure(writer.errorString().toStdString());
    return bytes.toStdString();
}

}  // namespace kv20::session
