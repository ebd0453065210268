/*
 * Turns a typed speed and a unit into a sensor reading and hands it on through the chosen signal.
 * A change in either box runs explain(), which looks the reading up, words the result in the label
 * and enables OK only when the sensor's full scale reaches the speed. OK leads to accept_speed(),
 * which works the reading out again from the boxes, so no result is kept between calls.
 */
#include "host/airspeed_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "core/instrument.h"
#include "measure/sensor_reading.h"

namespace kv20::host {

namespace {

// In the order of the instrument's unit codes, as its own screens name them.
constexpr const char* UNIT_LABELS[] = {"mph", "km/h", "kt"};
constexpr int MOST_SHOWN = 402;  // km/h, the largest figure of any unit

}  // namespace

AirspeedDialog::AirspeedDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set airspeed"));
    speed_ = new QSpinBox(this);
    speed_->setObjectName(QStringLiteral("Speed"));
    speed_->setRange(0, MOST_SHOWN);
    speed_->setValue(100);
    unit_ = new QComboBox(this);
    unit_->setObjectName(QStringLiteral("Unit"));
    for (const char* label : UNIT_LABELS) unit_->addItem(QString::fromLatin1(label));
    meaning_ = new QLabel(this);
    meaning_->setObjectName(QStringLiteral("Meaning"));
    meaning_->setWordWrap(true);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Airspeed:"), speed_);
    form->addRow(QStringLiteral("Unit:"), unit_);
    form->addRow(meaning_);
    form->addRow(buttons_);

    // Connected only once both boxes are filled: the first addItem() moves the unit's index from
    // -1 to 0, and explain() uses that index unchecked. The direct call below gives the label and
    // the OK button their first state.
    connect(speed_, &QSpinBox::valueChanged, this, &AirspeedDialog::explain);
    connect(unit_, &QComboBox::currentIndexChanged, this, &AirspeedDialog::explain);
    connect(buttons_, &QDialogButtonBox::accepted, this, &AirspeedDialog::accept_speed);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    explain();
}

void AirspeedDialog::explain() {
    // The box's index is both the unit code and the place in UNIT_LABELS, so all three must keep
    // one order.
    const auto unit = static_cast<std::uint8_t>(unit_->currentIndex());
    const auto speed = static_cast<std::uint32_t>(speed_->value());
    const SensorChoice choice = sensor_reading_for(speed, unit);
    const QString unit_label = QString::fromLatin1(UNIT_LABELS[unit]);
    if (!choice.reachable) {
        meaning_->setText(QStringLiteral("The sensor's full scale shows at most %1 %2.")
                              .arg(settled_speed(SENSOR_MAX, unit))
                              .arg(unit_label));
    } else {
        const std::uint32_t shown = settled_speed(choice.reading, unit);
        QString text = QStringLiteral("Sensor reading %1").arg(choice.reading);
        if (shown != speed) {
            // %2 stands twice, so the one unit_label fills both places.
            text += QStringLiteral(": the instrument cannot show %1 %2 and shows %3 %2")
                        .arg(speed)
                        .arg(unit_label)
                        .arg(shown);
        }
        meaning_->setText(text + QStringLiteral("."));
    }
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(choice.reachable);
}

void AirspeedDialog::accept_speed() {
    const SensorChoice choice =
        sensor_reading_for(static_cast<std::uint32_t>(speed_->value()),
                           static_cast<std::uint8_t>(unit_->currentIndex()));
    if (!choice.reachable) return;
    // Emitted before accept(), so a directly connected receiver has the reading while the dialog
    // is still open.
    emit chosen(choice.reading);
    accept();
}

}  // namespace kv20::host
