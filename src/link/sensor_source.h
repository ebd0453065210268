// A source of the airspeed from outside, live: FlightGear's UDP datagrams, its web server's
// WebSocket. Each source reads its own messages and hands each value to take() (or says why
// there is none through ignore()); the rest is the same for all of them and lives here: the rule
// from knots to a reading (session/live_airspeed.h), the count of values in the last second, the
// source declared lost after LOST_AFTER_MS without a value, and the ignored values counted by
// what was wrong with them. The links hold a list of sources and give each new reading to the
// bench; the window shows each one in its status bar through one function.
//
//   connect(source, &SensorSource::reading, ..., [&](std::uint32_t r) { give(r); });
//   connect(source, &SensorSource::status_changed, ..., [&] { show(source->status_text()); });
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "session/live_airspeed.h"

class QTimer;

namespace kv20::link {

class SensorSource : public QObject {
    Q_OBJECT

  public:
    static constexpr int LOST_AFTER_MS = 2000;

    enum class Status { waiting, receiving, lost };

    ~SensorSource() override;

    Status status() const { return status_; }
    // "FlightGear: waiting", "FlightGear: 10/s" (values in the last second), "FlightGear: lost";
    // a source that connects adds how it stands ("FlightGear: lost, connecting again in 4 s").
    virtual QString status_text() const;
    // What the source is and what it does to the slider, with the values it ignored, for the
    // status bar's tooltip.
    QString tooltip_text() const;
    // Where it takes its values from, for a run's one-line summary ("FlightGear on UDP port 5500").
    virtual QString where() const = 0;
    // The status bar field it is shown in: one per source.
    QString field_name() const { return field_; }

    std::uint64_t good_values() const { return good_; }
    std::uint64_t bad_values() const { return bad_; }
    session::LiveFault last_fault() const { return last_fault_; }

  signals:
    // A sensor reading from 0 to 4096, for each good value in the order they came.
    void reading(std::uint32_t sensor_reading);
    void status_changed();

  protected:
    // name: the source's word in the status line ("FlightGear"); field: its status bar field.
    SensorSource(QString name, QString field);

    // A value of knots read from a message: counted and turned into a reading by the live rule,
    // or counted as ignored.
    void take(double knots);
    // A message that held no value.
    void ignore(session::LiveFault why);
    // After a batch of messages: tells status_changed once for what the batch changed.
    void end_batch();
    // The source has no connection now (a closed socket): lost at once, its rate forgotten.
    void declare_lost();
    void set_status(Status status);
    const QString& name() const { return name_; }
    int per_second() const { return per_second_; }

  private:
    void count_second();

    QString name_;
    QString field_;
    QTimer* second_;
    QTimer* silence_;
    Status status_ = Status::waiting;
    int per_second_ = 0;
    int this_second_ = 0;
    int good_in_batch_ = 0;
    int bad_in_batch_ = 0;
    std::uint64_t good_ = 0;
    std::uint64_t bad_ = 0;
    session::LiveFault last_fault_ = session::LiveFault::none;
};

}  // namespace kv20::link
