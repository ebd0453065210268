#include "host/sensor_slider.h"

#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

namespace kv20::host {

SensorSlider::SensorSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, SENSOR_SLIDER_MAX);
    setSingleStep(1);
    setPageStep(SENSOR_PAGE_STEP);
    // A click on the groove must not leave the keyboard here, where the arrows would move the
    // sensor instead of turning the knob; Tab brings it here on purpose.
    setFocusPolicy(Qt::TabFocus);
}

// The window's arrow keys turn the knob; while the slider has the focus, its own keys are its.
bool SensorSlider::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
                event->accept();
                return true;
            default:
                break;
        }
    }
    return QSlider::event(event);
}

// Painting and the mouse both take the slider's place from here, so the inset holds for both.
void SensorSlider::initStyleOption(QStyleOptionSlider* option) const {
    QSlider::initStyleOption(option);
    option->rect.setLeft(option->rect.left() + SENSOR_GROOVE_INSET);
}

QRect SensorSlider::groove() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
}

// Whole notches move by a fixed step whatever the desktop's scroll-lines setting; a finer wheel's
// parts of a notch add up.
void SensorSlider::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    int eighths = delta.x() != 0 && delta.y() == 0 ? delta.x() : delta.y();
    if (event->inverted()) eighths = -eighths;
    wheel_eighths_ += eighths;
    const int notches = wheel_eighths_ / 120;
    wheel_eighths_ -= notches * 120;
    if (notches != 0) setValue(value() + notches * SENSOR_WHEEL_STEP);
    event->accept();
}

}  // namespace kv20::host
