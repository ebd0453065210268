#include "host/click_area.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace kv20::host {

namespace {
constexpr int EIGHTHS_PER_NOTCH = 120;
}

ClickArea::ClickArea(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
}

void ClickArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void ClickArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint())) emit clicked();
}

void ClickArea::wheelEvent(QWheelEvent* event) {
    int delta = event->angleDelta().y();
    // With "natural" scrolling the system reverses the delta; undo that so the knob follows the
    // finger's direction on the wheel.
    if (event->inverted()) delta = -delta;
    wheel_eighths_ += delta;
    const int notches = wheel_eighths_ / EIGHTHS_PER_NOTCH;
    wheel_eighths_ -= notches * EIGHTHS_PER_NOTCH;
    if (notches != 0) emit turned(notches);
    event->accept();
}

}  // namespace kv20::host
