/*
 * Paints an ellipse filled with the last colour given to set_fill.
 */
#include "host/lamp_shape.h"

#include <QPainter>

namespace kv20::host {

LampShape::LampShape(QWidget* parent) : QWidget(parent) {}

void LampShape::set_fill(QRgb fill) {
    if (fill == fill_) return;
    fill_ = fill;
    update();
}

void LampShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(QColor(fill_));
    // Inset by half the pen's width: in a 20-pixel widget the rim spans 0 to 20, uncut.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace kv20::host
