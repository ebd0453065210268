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

// Row by row rather than column by column: the result is the same and each view row is written in
// one sweep, then copied to the row below.
void LcdView::present(const LcdFrame& frame) {
    uchar* bits = surface_.bits();
    const qsizetype stride = surface_.bytesPerLine();
    constexpr std::size_t DRAWN_ROW_BYTES = 2 * LCD_WIDTH * sizeof(QRgb);
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        auto* upper = reinterpret_cast<QRgb*>(bits + 2 * y * stride);
        auto* own = reinterpret_cast<QRgb*>(pixels_.scanLine(y));
        const std::uint8_t* page = frame.bytes + (y / 8) * LCD_WIDTH;
        const std::uint8_t mask = bit_masks[y % 8];
        for (int x = 0; x < LCD_WIDTH; ++x) {
            const QRgb colour = (page[x] & mask) != 0 ? LCD_SET_RGB : LCD_CLEAR_RGB;
            upper[2 * x] = colour;
            upper[2 * x + 1] = colour;
            own[x] = colour;
        }
        std::memcpy(bits + (2 * y + 1) * stride, upper, DRAWN_ROW_BYTES);
    }
    // Most passes draw what is already on view; only a different frame costs a repaint.
    if (presented_ && frame == shown_) return;
    presented_ = true;
    shown_ = frame;
    dirty_ = true;
    if (!held_) show_now();
}

void LcdView::release() {
    held_ = false;
    if (dirty_) show_now();
}

// Painted and handed to the window system now, not at the toolkit's next paint round, so a key's
// result is on view before the instrument waits for its next event.
void LcdView::show_now() {
    dirty_ = false;
    if (isVisible()) {
        repaint();
    } else {
        update();
    }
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
