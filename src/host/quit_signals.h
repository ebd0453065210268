// Ctrl+C in the terminal, a hang-up or a plain kill end the program as closing its window does,
// so the instrument stops first and what the program made (the serial port's link) is removed.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace kv20::host {

class QuitSignals : public QObject {
  public:
    // Catches SIGINT, SIGTERM and SIGHUP for as long as the object lives; each calls quit from
    // the event loop (the window closes, a run without a display closes its bench).
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

  private:
    void arrived();

    std::function<void()> quit_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kv20::host
