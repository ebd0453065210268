#include "host/lcd_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <cstring>

namespace kv20::host {

LcdView::LcdView(QWidget* parent)
    : QWidget(parent), surface_(LCD_VIEW_WIDTH, LCD_VIEW_HEIGHT, QImage::Format_RGB32) {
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
        const std::uint8_t* page = frame.bytes + (y / 8) * LCD_WIDTH;
        const std::uint8_t mask = bit_masks[y % 8];
        for (int x = 0; x < LCD_WIDTH; ++x) {
            const QRgb colour = (page[x] & mask) != 0 ? LCD_SET_RGB : LCD_CLEAR_RGB;
            upper[2 * x] = colour;
            upper[2 * x + 1] = colour;
        }
        std::memcpy(bits + (2 * y + 1) * stride, upper, DRAWN_ROW_BYTES);
    }
    update();
}

void LcdView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), surface_, event->rect());
}

}  // namespace kv20::host
