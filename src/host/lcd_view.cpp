#include "host/lcd_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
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

namespace {

std::size_t stride_of(const QImage& image) {
    return static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb);
}

}  // namespace

QRect lcd_changed_rect(const LcdFrame& before, const LcdFrame& after) {
    int left = LCD_WIDTH, right = -1, top = LCD_PAGES, bottom = -1;
    for (int page = 0; page < LCD_PAGES; ++page) {
        const std::uint8_t* was = before.bytes + page * LCD_WIDTH;
        const std::uint8_t* is = after.bytes + page * LCD_WIDTH;
        if (std::memcmp(was, is, LCD_WIDTH) == 0) continue;
        top = std::min(top, page);
        bottom = page;
        int x = 0;
        while (was[x] == is[x]) ++x;
        int last = LCD_WIDTH - 1;
        while (was[last] == is[last]) --last;
        left = std::min(left, x);
        right = std::max(right, last);
    }
    if (bottom < 0) return {};
    constexpr int page_rows = LCD_HEIGHT / LCD_PAGES;
    return QRect(QPoint(2 * left, 2 * page_rows * top),
                 QPoint(2 * right + 1, 2 * page_rows * (bottom + 1) - 1));
}

void LcdView::present(const LcdFrame& frame) {
    // The first frame replaces the empty panel everywhere the frame reaches.
    const QRect changed =
        presented_ ? lcd_changed_rect(shown_, frame) : QRect(0, 0, 2 * LCD_WIDTH, 2 * LCD_HEIGHT);
    shown_ = frame;
    presented_ = true;
    pixels_current_ = false;
    session::render_lcd_argb(frame, 2, reinterpret_cast<std::uint32_t*>(surface_.bits()),
                             stride_of(surface_));
    if (changed.isEmpty()) return;
    // At a fractional scale the frame's blocks do not stand on its 2 x 2 logical pixels (they are
    // centred on the glass), so the whole view is painted.
    const QRect area = devicePixelRatioF() == 1.0 ? changed : rect();
    // Painted and handed to the window system now, not at the toolkit's next paint round, so a
    // key's result is on view before the instrument waits for its next event.
    if (isVisible()) {
        repaint(area);
    } else {
        update(area);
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
        if (!pixels_current_) {
            session::render_lcd_argb(shown_, 1, reinterpret_cast<std::uint32_t*>(pixels_.bits()),
                                     stride_of(pixels_));
            pixels_current_ = true;
        }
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
