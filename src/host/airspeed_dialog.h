// Asks for an airspeed in mph, knots or km/h and turns it into the sensor reading at which the
// instrument, with its default settings, shows that speed.
#pragma once

#include <QDialog>
#include <cstdint>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

namespace kv20::host {

class AirspeedDialog : public QDialog {
    Q_OBJECT
  public:
    explicit AirspeedDialog(QWidget* parent);

    // The speed and unit as the user has them now, for tests: the spin box and the unit box.
    QSpinBox* speed_box() const { return speed_; }
    QComboBox* unit_box() const { return unit_; }

  signals:
    void chosen(std::uint32_t reading);

  private:
    void explain();
    void accept_speed();

    QSpinBox* speed_;
    QComboBox* unit_;
    QLabel* meaning_;
    QDialogButtonBox* buttons_;
};

}  // namespace kv20::host
