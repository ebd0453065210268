// The "AirSpeed" slider: the pressure sensor's raw reading, 0 to 4096, with steps a person can use
// over that range.
#pragma once

#include <QSlider>

namespace kv20::host {

inline constexpr int SENSOR_SLIDER_MAX = 4096;
// One count per arrow key, so any reading can be set exactly; a page is 1/64 of the range and a
// wheel notch a quarter of a page.
inline constexpr int SENSOR_PAGE_STEP = 64;
inline constexpr int SENSOR_WHEEL_STEP = 16;
// The number beside the slider ends a little inside the slider's left edge once it has four
// digits; the groove starts after it.
inline constexpr int SENSOR_GROOVE_INSET = 6;

class SensorSlider : public QSlider {
    Q_OBJECT
  public:
    explicit SensorSlider(QWidget* parent);

    // Where the groove lies, in the slider's coordinates.
    QRect groove() const;

  protected:
    bool event(QEvent* event) override;
    void initStyleOption(QStyleOptionSlider* option) const override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    int wheel_eighths_ = 0;
};

}  // namespace kv20::host
