#include "host/lcd_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <cmath>
#include <cstring>

namespace kv20::host {

int lcd_block_size(qreal device_pixel_ratio) {
    // A hair of tolerance, so a ratio of 1.5 stored as 1.4999999 still gives 3.
    const int block = static_cast<int>(std::floor(2.0 * device_pixel_ratio + 1e-6));
    return block < 1 ? 1 : block;
}

LcdView::LcdView(QWidget* parent)
    : QWidget(parent),
      surface_(LCD_VIEW_WIDTH, LCD_VIEW_HEIGHT, QImage::Format_RGB32),
      pixels_(LCD_WIDTH, LCD_HEIGHT, QImage::Format_RGB32) {
    // Until the first frame the view shows nothing but the panel.
    surface_.fill(LCD_PANEL_RGB);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(LCD_VIEW_WIDTH, LCD_VIEW_HEIGHT);
}

void LcdView::present(const LcdFrame& frame) {
    const auto stride = [](const QImage& image) {
        return static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb);
    };
    session::render_lcd_argb(frame, 2, reinterpret_cast<std::uint32_t*>(surface_.bits()),
                             stride(surface_));
    session::render_lcd_argb(frame, 1, reinterpret_cast<std::uint32_t*>(pixels_.bits()),
                             stride(pixels_));
    presented_ = true;
    // Painted and handed to the window system now, not at the toolkit's next paint round, so a
    // key's result is on view before the instrument waits for its next event.
    if (isVisible()) {
        repaint();
    } else {
        update();
    }
}

QImage lcd_picture(const LcdFrame& frame) {
    QImage image(LCD_WIDTH * 2, LCD_HEIGHT * 2, QImage::Format_RGB32);
    session::render_lcd_argb(frame, 2, reinterpret_cast<std::uint32_t*>(image.bits()),
                             static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb));
    return image;
}

void LcdView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // The scale from here to device pixels, whatever paints us: the screen or a picture of us.
    const qreal ratio = painter.deviceTransform().m11();
    if (ratio == 1.0) {
        painter.drawImage(event->rect(), surface_, event->rect());
        return;
    }
    // Scaled by a fraction, 2 x 2 logical pixels would become uneven blocks. Paint in device
    // pixels instead, each frame pixel a whole square of them, the frame centred on the glass
    // where the blocks come out a little smaller than the view.
    painter.fillRect(rect(), QColor(LCD_PANEL_RGB));
    painter.save();
    painter.resetTransform();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    const int block = lcd_block_size(ratio);
    const int glass_w = static_cast<int>(std::lround(2 * LCD_WIDTH * ratio));
    const int glass_h = static_cast<int>(std::lround(2 * LCD_HEIGHT * ratio));
    painter.fillRect(QRect(0, 0, glass_w, glass_h), QColor(LCD_CLEAR_RGB));
    if (presented_) {
        const QRect target((glass_w - block * LCD_WIDTH) / 2, (glass_h - block * LCD_HEIGHT) / 2,
                           block * LCD_WIDTH, block * LCD_HEIGHT);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, pixels_);
    } else {
        painter.fillRect(QRect(0, 0, glass_w, glass_h), QColor(LCD_PANEL_RGB));
    }
    painter.restore();
}

}  // namespace kv20::host
