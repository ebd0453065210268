// Holds a serial port open in a process of its own, for the tests of what is left behind when a
// program ends: kv20_serial_hold PATH. Prints "ready" once the link is in place and ends normally
// when its standard input closes; prints the error and exits 2 when the port cannot be opened.
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cstdio>

#include "link/serial_port.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kv20_serial_hold PATH\n");
        return 2;
    }
    const auto port = kv20::link::SerialPort::open(QString::fromLocal8Bit(argv[1]));
    if (!port) {
        std::fprintf(stderr, "%s\n", port.error().c_str());
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char sink[256];
        if (read(STDIN_FILENO, sink, sizeof sink) <= 0) app.quit();
    });
    return app.exec();
}
