#include "host/app_icon.h"

#include <QPainter>
#include <QPixmap>

namespace kv20::host {

// Drawn on a 64-unit grid and scaled, so small sizes keep the same proportions.
QImage app_icon_image(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    // Bezel and face.
    p.setBrush(QColor(46, 46, 48));
    p.drawEllipse(QRectF(1, 1, 62, 62));
    p.setBrush(QColor(14, 14, 16));
    p.drawEllipse(QRectF(4, 4, 56, 56));
    // Alarm lamp.
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRectF(28, 7, 8, 8));
    // LCD with a bar graph and a big figure standing for the airspeed.
    p.setBrush(QColor(0xD4, 0xD0, 0xC8));
    p.drawRect(QRectF(12, 19, 40, 23));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(15, 22, 4, 11));
    p.drawRect(QRectF(21, 22, 4, 11));
    p.drawRect(QRectF(27, 22, 4, 11));
    p.drawRect(QRectF(15, 36, 26, 3));
    // F1 key, knob, F2 key.
    p.setBrush(QColor(110, 110, 116));
    p.drawRoundedRect(QRectF(16, 46, 9, 9), 2, 2);
    p.drawRoundedRect(QRectF(39, 46, 9, 9), 2, 2);
    p.setBrush(QColor(150, 150, 154));
    p.drawEllipse(QRectF(27.5, 47, 9, 9));
    return image;
}

QIcon app_icon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(app_icon_image(size)));
    }
    return icon;
}

}  // namespace kv20::host
