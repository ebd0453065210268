// The instrument's serial output as a port other programs open: a pseudo-terminal in raw mode
// with a symbolic link to it at a path of the user's choice.
//
//   Result<std::unique_ptr<SerialPort>> port = SerialPort::open("/tmp/kv20-serial");
//   if (!port) { print(port.error()); exit(2); }
//   (*port)->send(in.telemetry_packet);     // each time the telemetry line is appended
//
// Like a real line, the port keeps nothing for later: a record is written only while some program
// has the port open, and a record the reader's side cannot take at once is dropped. Nothing here
// ever blocks. The link is removed when the object is destroyed.
#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"

class QSocketNotifier;

namespace kv20::link {

inline constexpr std::size_t RECORD_BYTES = 7;

class SerialPort : public QObject {
    Q_OBJECT

  public:
    // Null with *error set (naming the path and what is wrong) when the path is refused (see
    // serial_link_path.h) or the terminal or the link cannot be made.
    static kv20::Result<std::unique_ptr<SerialPort>> open(const QString& path);
    ~SerialPort() override;

    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    void send(const std::uint8_t record[RECORD_BYTES]);

    QString path() const { return QString::fromStdString(path_); }
    // The terminal the link points to, such as /dev/pts/3.
    QString device() const { return QString::fromStdString(device_); }
    // Whether a program had the port open when last looked (at a send, or when it closed).
    bool reader_present() const { return reader_present_; }
    std::uint64_t records_sent() const { return sent_; }
    std::uint64_t records_dropped() const { return dropped_; }
    // Bytes of a record that the terminal took only in part, still to go: at most six, so the
    // reader always sees whole records.
    std::size_t bytes_waiting() const { return tail_length_; }

  signals:
    void reader_changed(bool present);

  private:
    SerialPort(int master, std::string path, std::string device);
    bool look_for_reader();
    void reader_left();
    void reset_terminal();
    void drain_input();
    void write_tail();

    int master_;
    std::string path_;
    std::string device_;
    QSocketNotifier* input_ = nullptr;
    QSocketNotifier* output_ = nullptr;
    bool reader_present_ = false;
    std::uint8_t tail_[RECORD_BYTES] = {};
    std::size_t tail_length_ = 0;
    std::uint64_t sent_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace kv20::link
