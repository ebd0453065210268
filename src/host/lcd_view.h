// The LCD view: the 114 x 64 frame shown at twice its size on a 229 x 133 pixel surface. A dark
// pixel is black, a clear one the light grey of an inactive window border in the classic desktop
// scheme, which is what the panel instrument's simulator has always shown.
#pragma once

#include <QImage>
#include <QWidget>

#include "formats/picture.h"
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

    // Puts a frame on the screen at once. The bench presents only frames that differ from the
    // one before, so every call is a change; only the part of the view that it changes is
    // painted and handed to the window system.
    void present(const LcdFrame& frame);
    const QImage& surface() const { return surface_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage surface_;
    // The frame at its own size, for painting at device pixel ratios other than 1; drawn from
    // shown_ when such a paint first needs it, so a screen at ratio 1 never pays for it.
    QImage pixels_;
    bool pixels_current_ = false;
    LcdFrame shown_{};
    bool presented_ = false;
};

// The part of the view, in its own pixels, that differs between two frames: the 2 x 2 blocks of
// every column of every page in which a byte differs, bounded; empty when the frames are the same.
QRect lcd_changed_rect(const LcdFrame& before, const LcdFrame& after);

// The frame as a picture at twice its size, for the clipboard.
QImage lcd_picture(const LcdFrame& frame);

}  // namespace kv20::host
