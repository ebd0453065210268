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

// Device pixels per frame pixel at a device pixel ratio: the most whole pixels that fit in the
// two logical pixels a frame pixel has, so every frame pixel is an even block at any scaling.
int lcd_block_size(qreal device_pixel_ratio);

class LcdView : public QWidget {
  public:
    explicit LcdView(QWidget* parent);

    // Writes every pixel of the frame into the surface. A changed frame is put on the screen at
    // once, unless the view is held, in which case release() puts it there.
    void present(const LcdFrame& frame);
    const QImage& surface() const { return surface_; }

    // While a pass draws, the view is held: nothing of a half-drawn pass may reach the screen.
    // Holding changes nothing a user sees, so the view keeps its place, its tooltip and its hover.
    void hold() { held_ = true; }
    void release();
    bool held() const { return held_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void show_now();

    QImage surface_;
    // The frame at its own size, for painting at device pixel ratios other than 1.
    QImage pixels_;
    LcdFrame shown_{};
    bool presented_ = false;
    bool dirty_ = false;
    bool held_ = false;
};

}  // namespace kv20::host
