/*
 * Keeps the status, rate and counts that the airspeed sources share. A source calls take or ignore
 * for each message, then end_batch, which restarts the silence timer if a good value came.
 * Readings go out at once, while status changes wait for the end of the batch, so a long batch
 * emits status_changed at most once. A repeating timer renews the rate each second, and the
 * silence timer ends in declare_lost.
 */
#include "link/sensor_source.h"

#include <QTimer>
#include <utility>

namespace kv20::link {

SensorSource::SensorSource(QString name, QString field)
    : name_(std::move(name)),
      field_(std::move(field)),
      second_(new QTimer(this)),
      silence_(new QTimer(this)) {
    second_->setInterval(1000);
    connect(second_, &QTimer::timeout, this, &SensorSource::count_second);
    silence_->setSingleShot(true);
    silence_->setTimerType(Qt::PreciseTimer);
    silence_->setInterval(LOST_AFTER_MS);
    connect(silence_, &QTimer::timeout, this, &SensorSource::declare_lost);
}

SensorSource::~SensorSource() = default;

QString SensorSource::status_text() const {
    switch (status_) {
        case Status::waiting:
            return QStringLiteral("%1: waiting").arg(name_);
        case Status::receiving:
            return QStringLiteral("%1: %2/s").arg(name_).arg(per_second_);
        case Status::lost:
            return QStringLiteral("%1: lost").arg(name_);
    }
    return {};
}

QString SensorSource::tooltip_text() const {
    QString text = QStringLiteral(
                       "%1.\nWhile %2 sends values, each one sets the airspeed slider; a drag of "
                       "the slider lasts only until the next value.\nValues ignored: %3")
                       .arg(where(), name_)
                       .arg(bad_);
    if (bad_ > 0) {
        text += QStringLiteral(" (last: %1)")
                    .arg(QString::fromLatin1(session::live_fault_text(last_fault_)));
    }
    return text;
}

void SensorSource::take(double knots) {
    const session::LiveValue value = session::live_value(knots);
    // A value the live rule refuses counts only as ignored: it adds nothing to the rate and does
    // not put off the silence timer.
    if (value.fault != session::LiveFault::none) return ignore(value.fault);
    ++good_;
    ++good_in_batch_;
    ++this_second_;
    emit reading(value.reading);
}

void SensorSource::ignore(session::LiveFault why) {
    ++bad_;
    ++bad_in_batch_;
    last_fault_ = why;
}

void SensorSource::end_batch() {
    const bool good = std::exchange(good_in_batch_, 0) > 0;
    const bool bad = std::exchange(bad_in_batch_, 0) > 0;
    if (good) {
        // Starting a running timer begins its interval anew, so the silence is measured from the
        // last batch with a good value.
        silence_->start();
        if (status_ != Status::receiving) {
            // The first rate shown is the count so far, not 0/s. this_second_ is kept, so these
            // values also count in the first full second.
            per_second_ = this_second_;
            second_->start();
            set_status(Status::receiving);
            return;  // status_changed told the bad ones too
        }
    }
    if (bad) emit status_changed();
}

void SensorSource::count_second() {
    const int previous = per_second_;
    per_second_ = this_second_;
    this_second_ = 0;
    if (per_second_ != previous) emit status_changed();
}

void SensorSource::declare_lost() {
    // A closed socket can call this while silence_ still runs; left running, it would declare the
    // loss a second time.
    second_->stop();
    silence_->stop();
    per_second_ = 0;
    this_second_ = 0;
    set_status(Status::lost);
}

// Emits even when the status stays the same: a socket that fails again is already lost, but the
// pause in its status text has changed.
void SensorSource::set_status(Status status) {
    status_ = status;
    emit status_changed();
}

}  // namespace kv20::link
