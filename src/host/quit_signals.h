// Ctrl+C in the terminal, a hang-up or a plain kill end the program as closing its window does,
// so the instrument stops first and what the program made (the serial port's link) is removed.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kv20::host {

class QuitSignals : public QObject {
  public:
    // Catches SIGINT, SIGTERM and SIGHUP for as long as the object lives; each closes every
    // window of the application.
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

  private:
    void arrived();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kv20::host
