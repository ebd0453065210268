#include "link/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "link/serial_link_path.h"

namespace kv20::link {
namespace {

Error system_error(const std::string& what) {
    return failure(what + ": " + std::strerror(errno));
}

// No echo, no line editing, no signals, no flow control, no translation of CR and NL, eight data
// bits: every byte of a record reaches the reader as it was sent (0x11 and 0x13 are not XON/XOFF).
void make_raw(termios& t) {
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

// The slave side, opened for a moment by this program only: to set the terminal's mode, to throw
// away what a reader left unread, and so that the master reports a hang-up whenever no other
// program has the port open (a terminal never opened reports none).
Status settle_slave(const std::string& device) {
    const int slave = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave < 0) return system_error("cannot open " + device);
    termios t{};
    bool ok = tcgetattr(slave, &t) == 0;
    if (ok) {
        make_raw(t);
        ok = tcsetattr(slave, TCSANOW, &t) == 0;
    }
    Status settled;
    if (!ok) settled = system_error("cannot set raw mode on " + device);
    tcflush(slave, TCIFLUSH);
    ::close(slave);
    return settled;
}

Status place_link(const std::string& device, const std::string& path, LinkPathVerdict verdict) {
    if (verdict == LinkPathVerdict::create) {
        if (symlink(device.c_str(), path.c_str()) == 0) return {};
        return system_error("cannot create the link \"" + path + "\"");
    }
    // A stale link is swapped for the new one in one step, so no other program sees the path
    // missing or half made.
    const std::string temporary = path + ".kv20-" + std::to_string(getpid());
    if (symlink(device.c_str(), temporary.c_str()) != 0)
        return system_error("cannot create a link beside \"" + path + "\"");
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        const Error why = system_error("cannot replace the stale link \"" + path + "\"");
        unlink(temporary.c_str());
        return why;
    }
    return {};
}

}  // namespace

kv20::Result<std::unique_ptr<SerialPort>> SerialPort::open(const QString& path) {
    const std::string where = path.toStdString();
    const LinkPathCheck check = check_serial_link_path(where);
    if (check.verdict == LinkPathVerdict::refuse) return failure(check.reason);

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0) return system_error("cannot create a pseudo-terminal");
    char name[128];
    if (grantpt(master) != 0 || unlockpt(master) != 0 ||
        ptsname_r(master, name, sizeof name) != 0) {
        const Error why = system_error("cannot prepare the pseudo-terminal");
        ::close(master);
        return why;
    }
    const std::string device = name;
    Status ready = settle_slave(device);
    if (ready) ready = place_link(device, where, check.verdict);
    if (!ready) {
        ::close(master);
        return Error{ready.error()};
    }
    return std::unique_ptr<SerialPort>(new SerialPort(master, where, device));
}

SerialPort::SerialPort(int master, std::string path, std::string device)
    : master_(master), path_(std::move(path)), device_(std::move(device)) {
    input_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    input_->setEnabled(false);
    connect(input_, &QSocketNotifier::activated, this, &SerialPort::drain_input);
    output_ = new QSocketNotifier(master_, QSocketNotifier::Write, this);
    output_->setEnabled(false);
    connect(output_, &QSocketNotifier::activated, this, &SerialPort::write_tail);
}

SerialPort::~SerialPort() {
    delete input_;
    delete output_;
    ::close(master_);
    // Only our own link goes: if someone has put something else at the path meanwhile, it stays.
    char target[4096];
    const ssize_t length = readlink(path_.c_str(), target, sizeof target - 1);
    if (length >= 0 && std::string(target, static_cast<std::size_t>(length)) == device_) {
        unlink(path_.c_str());
    }
}

void SerialPort::send(const std::uint8_t record[RECORD_BYTES]) {
    if (!look_for_reader()) {
        ++dropped_;
        return;
    }
    if (tail_length_ > 0) write_tail();
    // write_tail may have found the reader gone; the record then waits for nobody.
    if (tail_length_ > 0 || !reader_present_) {
        ++dropped_;
        return;
    }
    const ssize_t written = ::write(master_, record, RECORD_BYTES);
    if (written == static_cast<ssize_t>(RECORD_BYTES)) {
        ++sent_;
    } else if (written > 0) {
        // The rest follows as soon as the reader takes something, ahead of any later record.
        tail_length_ = RECORD_BYTES - static_cast<std::size_t>(written);
        std::memcpy(tail_, record + written, tail_length_);
        output_->setEnabled(true);
        ++sent_;
    } else {
        // EAGAIN: the reader has stopped reading and the terminal is full.
        ++dropped_;
    }
}

bool SerialPort::look_for_reader() {
    pollfd p{master_, POLLOUT, 0};
    const bool hung_up = poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
    if (hung_up) {
        if (reader_present_) reader_left();
        return false;
    }
    if (!reader_present_) {
        reader_present_ = true;
        input_->setEnabled(true);
        emit reader_changed(true);
    }
    return true;
}

void SerialPort::reader_left() {
    reader_present_ = false;
    tail_length_ = 0;
    input_->setEnabled(false);
    output_->setEnabled(false);
    reset_terminal();
    emit reader_changed(false);
}

void SerialPort::reset_terminal() {
    // What the last reader left unread must not reach the next one, and the next one finds the
    // port raw again whatever the last one set.
    // Nothing to tell when it cannot: the port stays as the last reader left it, and its next
    // reader sets the mode it wants.
    (void)settle_slave(device_);
}

void SerialPort::drain_input() {
    // The instrument listens to nothing on its serial line; what a reader sends is thrown away so
    // it never fills up and stalls that reader. A bounded amount per wake keeps the loop fair.
    char sink[4096];
    for (int round = 0; round < 16; ++round) {
        const ssize_t n = ::read(master_, sink, sizeof sink);
        if (n > 0) continue;
        // A master reports the last reader's close as EIO; an end of file would mean the same,
        // and left enabled the notifier would fire without end.
        if (n == 0 || errno == EIO) reader_left();
        return;
    }
}

void SerialPort::write_tail() {
    // A master whose reader has gone still accepts bytes and keeps them for the next reader, so
    // look before writing.
    if (tail_length_ == 0 || !look_for_reader()) {
        output_->setEnabled(false);
        return;
    }
    const ssize_t written = ::write(master_, tail_, tail_length_);
    if (written > 0) {
        tail_length_ -= static_cast<std::size_t>(written);
        std::memmove(tail_, tail_ + written, tail_length_);
    }
    output_->setEnabled(tail_length_ > 0);
}

}  // namespace kv20::link
