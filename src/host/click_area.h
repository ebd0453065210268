// An invisible area of the faceplate picture that acts as one of the instrument's controls.
#pragma once

#include <QWidget>

namespace kv20::host {

class ClickArea : public QWidget {
    Q_OBJECT
  public:
    explicit ClickArea(QWidget* parent);

  signals:
    // A press and a release of the left button inside the area.
    void clicked();
    // Whole notches of the mouse wheel: positive away from the user, negative towards.
    void turned(int notches);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    bool pressed_ = false;
    // Fine-grained wheels and touchpads report parts of a notch; they add up to whole ones.
    int wheel_eighths_ = 0;
};

}  // namespace kv20::host
