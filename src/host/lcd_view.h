// The LCD view: the 114 x 64 frame shown at twice its size on a 229 x 133 pixel surface.
#pragma once

#include <QImage>
#include <QWidget>

#include "lcd/frame.h"

namespace kv20::host {

inline constexpr int LCD_VIEW_WIDTH = 229;
inline constexpr int LCD_VIEW_HEIGHT = 133;

// A dark pixel is black; a clear one is the light grey of an inactive window border in the
// classic desktop scheme, which is what the panel instrument's simulator has always shown.
inline constexpr QRgb LCD_SET_RGB = qRgb(0, 0, 0);
inline constexpr QRgb LCD_CLEAR_RGB = qRgb(0xD4, 0xD0, 0xC8);
// The panel behind the view, in the desktop's scroll-bar grey; the last column and the last five
// rows of the view, which no frame reaches, take the same colour so they read as panel.
inline constexpr QRgb LCD_PANEL_RGB = qRgb(0xC8, 0xC8, 0xC8);

class LcdView : public QWidget {
  public:
    explicit LcdView(QWidget* parent);

    // Writes every pixel of the frame into the surface and asks for a repaint.
    void present(const LcdFrame& frame);
    const QImage& surface() const { return surface_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage surface_;
};

}  // namespace kv20::host
