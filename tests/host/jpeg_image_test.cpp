/*
 * Checks the JPEG decoder and the compiled-in faceplate with pictures that must decode and with
 * bytes that must be refused in telling words. The input is a vector of bytes: encoded here by Qt,
 * copied from the faceplate, or damaged on purpose. Results come back as a Result, tested for
 * success before the image or the error text is taken out. Colours are compared within a tolerance
 * because JPEG is lossy; where the same bytes are decoded by different routes, the pixels must
 * match exactly.
 */
#include "host/jpeg_image.h"

#include <QBuffer>
#include <QTest>
#include <vector>

#include "host/faceplate.h"
#include "host_tests.h"

namespace kv20::host::test {

namespace {

std::vector<unsigned char> to_bytes(const QByteArray& array) {
    return {array.begin(), array.end()};
}

// Encoded by Qt's own JPEG writer, so the decoder is checked against an independent encoder.
std::vector<unsigned char> encode_with_qt(const QImage& image) {
    QByteArray array;
    QBuffer buffer(&array);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 100);
    return to_bytes(array);
}

std::vector<unsigned char> faceplate_bytes() {
    const auto bytes = faceplate_jpeg();
    return {bytes.begin(), bytes.end()};
}

// Compares channel by channel, so one channel that is off by more than the tolerance is enough to
// fail, however well the other two agree.
bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Where the start-of-frame segment keeps the picture's width.
std::size_t sof_width_offset(const std::vector<unsigned char>& jpeg) {
    // After the two marker bytes come the segment length (2 bytes), the sample precision (1) and
    // the height (2), so the width starts at i + 7. The bound i + 8 keeps its second byte inside
    // the vector as well. A result of 0 means that no such marker was found.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) return i + 7;
    }
    return 0;
}

}  // namespace

class JpegImageTest : public QObject {
    Q_OBJECT

  private slots:
    void decodes_pixels_where_the_encoder_put_them();
    void faceplate_shows_its_parts_where_the_window_expects_them_data();
    void faceplate_shows_its_parts_where_the_window_expects_them();
    void damaged_picture_is_an_error_not_an_exit_data();
    void damaged_picture_is_an_error_not_an_exit();
    void faceplate_of_the_wrong_size_is_refused();
    void compiled_in_faceplate_is_what_decoding_it_gives();
};

void JpegImageTest::decodes_pixels_where_the_encoder_put_them() {
    QImage quadrants(32, 16, QImage::Format_RGB32);
    const QColor colours[4] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 40, 210),
                               QColor(230, 230, 60)};
    for (int y = 0; y < 16; ++y) {
        // Row first, then column: the pixel (20, 10) gives (10 / 8) * 2 + 20 / 16 = 3, the bottom
        // right colour.
        for (int x = 0; x < 32; ++x) quadrants.setPixelColor(x, y, colours[(y / 8) * 2 + x / 16]);
    }
    const Result<QImage> read = jpeg_decode(encode_with_qt(quadrants));
    QVERIFY2(read.ok(), read.ok() ? "" : read.error().c_str());
    const QImage& decoded = *read;
    QCOMPARE(decoded.size(), QSize(32, 16));
    for (int q = 0; q < 4; ++q) {
        // Samples the middle of each quadrant, for q = 3 the pixel (24, 12), well away from the
        // borders where JPEG lets neighbouring colours bleed into each other.
        const QColor got = decoded.pixelColor((q % 2) * 16 + 8, (q / 2) * 8 + 4);
        QVERIFY2(near(got, colours[q], 16),
                 qPrintable(QStringLiteral("quadrant %1: %2").arg(q).arg(got.name())));
    }
}

void JpegImageTest::faceplate_shows_its_parts_where_the_window_expects_them_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("white square, top left corner") << QPoint(3, 3) << QColor(255, 255, 255);
    QTest::newRow("white square, bottom right corner") << QPoint(306, 306) << QColor(255, 255, 255);
    QTest::newRow("black face left of the LCD") << QPoint(20, 155) << QColor(14, 14, 16);
    QTest::newRow("red lamp under Shape1") << QPoint(155, 29) << QColor(220, 16, 16);
    QTest::newRow("LCD glass under Panel1") << QPoint(155, 160) << QColor(200, 204, 196);
    QTest::newRow("LCD glass, Panel1 top left") << QPoint(42, 94) << QColor(200, 204, 196);
    QTest::newRow("LCD glass, Panel1 bottom right") << QPoint(268, 224) << QColor(200, 204, 196);
    QTest::newRow("F1 key under Image3") << QPoint(75, 259) << QColor(64, 64, 70);
    QTest::newRow("knob under Image5") << QPoint(154, 287) << QColor(150, 150, 154);
    QTest::newRow("F2 key under Image6") << QPoint(236, 260) << QColor(64, 64, 70);
}

void JpegImageTest::faceplate_shows_its_parts_where_the_window_expects_them() {
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    const QImage picture = faceplate_image();
    QCOMPARE(picture.size(), QSize(FACEPLATE_SIZE, FACEPLATE_SIZE));
    const QColor got = picture.pixelColor(at);
    QVERIFY2(near(got, colour, 12), qPrintable(got.name()));
}

void JpegImageTest::damaged_picture_is_an_error_not_an_exit_data() {
    QTest::addColumn<std::vector<unsigned char>>("bytes");
    QTest::addColumn<QString>("words");
    const auto whole = faceplate_bytes();
    auto cut = [&](std::size_t n) {
        // Keeps the first n bytes; n must not exceed the size of the whole picture.
        return std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(n));
    };
    auto zero_width = whole;
    // The width is stored in two bytes, high byte first. Both are cleared and the rest stays
    // whole, so the refusal can come from the width alone.
    zero_width[sof_width_offset(whole)] = 0;
    zero_width[sof_width_offset(whole) + 1] = 0;
    QTest::newRow("empty") << std::vector<unsigned char>{} << "empty";
    QTest::newRow("start of image only") << cut(2) << "Premature end";
    QTest::newRow("headers cut short") << cut(100) << "Premature end";
    QTest::newRow("cut in half") << cut(whole.size() / 2) << "Premature end";
    QTest::newRow("end marker missing") << cut(whole.size() - 2) << "Premature end";
    QTest::newRow("not a JPEG") << to_bytes("GIF89a, certainly no faceplate") << "Not a JPEG";
    QTest::newRow("zero width") << zero_width << "Empty JPEG image";
}

void JpegImageTest::damaged_picture_is_an_error_not_an_exit() {
    QFETCH(std::vector<unsigned char>, bytes);
    QFETCH(QString, words);
    const Result<QImage> decoded = jpeg_decode(bytes);
    // The failure has to come back as a value. A decoder that ended the process on bad input would
    // take the rest of the test run with it.
    QVERIFY2(!decoded, "decoded a damaged picture");
    QVERIFY2(QString::fromStdString(decoded.error()).contains(words), decoded.error().c_str());
}

void JpegImageTest::faceplate_of_the_wrong_size_is_refused() {
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::white);
    // These bytes are a sound JPEG, so it is the size that must cause the refusal, and the message
    // has to name the size found.
    const Result<QImage> faceplate = faceplate_decode(encode_with_qt(small));
    QVERIFY2(!faceplate, "accepted a 40 x 30 faceplate");
    QVERIFY2(QString::fromStdString(faceplate.error()).contains("40 x 30"),
             faceplate.error().c_str());
}

// The build decodes the compiled-in faceplate; the program decodes any other picture itself.
void JpegImageTest::compiled_in_faceplate_is_what_decoding_it_gives() {
    const QImage built = faceplate_image();
    const std::vector<unsigned char> copy = faceplate_bytes();
    const Result<QImage> decoded = faceplate_decode(copy);
    const Result<QImage> again = jpeg_decode(faceplate_jpeg());
    QVERIFY(decoded.ok() && again.ok());
    QCOMPARE(built.format(), QImage::Format_RGB32);
    QCOMPARE(built, *again);
    QCOMPARE(built, *decoded);
    // Equal pixels alone would also be seen if the decoder handed back the built image, as QImage
    // shares its data between copies. Different addresses show that the copy was decoded into
    // pixels of its own.
    QVERIFY(built.constBits() != decoded->constBits());
}

int run_jpeg_image_tests(int argc, char** argv) {
    JpegImageTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "jpeg_image_test.moc"
