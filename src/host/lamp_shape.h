// The alarm lamp: a filled circle laid over the lamp of the faceplate picture.
#pragma once

#include <QColor>
#include <QWidget>

namespace kv20::host {

inline constexpr QRgb LAMP_LIT_RGB = qRgb(255, 0, 0);   // clRed
inline constexpr QRgb LAMP_DARK_RGB = qRgb(128, 0, 0);  // clMaroon

class LampShape : public QWidget {
  public:
    explicit LampShape(QWidget* parent);

    // Repaints only when the colour changes, since the run loop sets it on every pass.
    void set_fill(QRgb fill);
    QRgb fill() const { return fill_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QRgb fill_ = LAMP_LIT_RGB;
};

}  // namespace kv20::host
