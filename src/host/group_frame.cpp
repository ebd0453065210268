/*
 * Rebuilds the group frame's picture from pixels compiled into the program and files it in
 * QPixmapCache under the key the style will ask for. prime_group_frame checks the style, the bytes
 * and the resource first, and leaves the cache alone if one of them fails. It must run after the
 * application's style is set and before a titled group is first painted.
 */
#include "host/group_frame.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPixmapCache>
#include <QStyle>
#include <cstdint>
#include <cstring>

namespace kv20::host {

// Written by the build (group_frame_pixels): width and height as two 32-bit numbers in this
// machine's byte order, then the pixels as the style's own loading leaves them
// (Format_ARGB32_Premultiplied, row after row).
extern const unsigned char group_frame_pixel_bytes[];
extern const std::size_t group_frame_pixel_bytes_size;

namespace {

constexpr std::size_t HEADER_BYTES = 2 * sizeof(std::uint32_t);

template <typename T>
void append_hex(QString& key, T value) {
    static constexpr char digits[] = "0123456789abcdef";
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // In little-endian memory a 32-bit 26 (0x1a) is the bytes 1a 00 00 00, which add "a1000000" to
    // the key.
    for (unsigned char byte : bytes) {
        key += QLatin1Char(digits[byte & 0xf]);
        key += QLatin1Char(digits[byte >> 4]);
    }
}

}  // namespace

QString pixmap_cache_key(const QString& path) {
    const QFileInfo info(path);
    QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath();
    append_hex(key, static_cast<std::uint32_t>(info.lastModified().toSecsSinceEpoch()));
    append_hex(key, static_cast<std::uint64_t>(info.size()));
    append_hex(key, std::uint32_t{0});  // a pixmap, not a bitmap
    return key;
}

QPixmap prime_group_frame() {
    if (QApplication::style()->name() != QLatin1String("fusion")) return {};
    if (group_frame_pixel_bytes_size < HEADER_BYTES) return {};
    std::uint32_t size[2];
    // Copied out, since a byte array need not be aligned for 32-bit numbers.
    std::memcpy(size, group_frame_pixel_bytes, HEADER_BYTES);
    // The 0 x 0 header of a build that found no picture stops here; a 2 x 3 picture must have
    // exactly 8 + 24 bytes.
    if (size[0] == 0 || size[1] == 0 ||
        group_frame_pixel_bytes_size != HEADER_BYTES + std::size_t{size[0]} * size[1] * 4) {
        return {};
    }
    if (!QFileInfo::exists(group_frame_resource())) return {};
    const QImage pixels(group_frame_pixel_bytes + HEADER_BYTES, static_cast<int>(size[0]),
                        static_cast<int>(size[1]), static_cast<qsizetype>(size[0]) * 4,
                        QImage::Format_ARGB32_Premultiplied);
    const QPixmap picture = QPixmap::fromImage(pixels);
    QPixmapCache::insert(pixmap_cache_key(group_frame_resource()), picture);
    return picture;
}

}  // namespace kv20::host
