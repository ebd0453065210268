// Takes a picture of the running window: switches it on, moves the slider once the splash is
// over, and after another second grabs the window into the given PNG file. A time in ms after
// the start can be given to grab the window then instead (before "ON" at 200 ms: off; within the
// splash: starting).
//   kv20_window_shot docs/window.png [GRAB_MS]
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "host/application.h"
#include "host/faceplate.h"
#include "host/qt_pacer.h"

int main(int argc, char** argv) {
    kv20::host::Application app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.png [GRAB_MS]\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int grab_ms = argc == 3 ? std::atoi(argv[2]) : 4200;
    kv20::host::QtPacer pacer;
    kv20::session::MemoryFiles files;
    kv20::session::Bench bench(pacer, files);
    kv20::host::MainWindow window(kv20::host::faceplate_image(), bench);
    window.show();
    int code = 0;
    QTimer::singleShot(
        3000, [&] { window.findChild<QSlider*>(QStringLiteral("TrackBar1"))->setValue(1500); });
    QTimer::singleShot(grab_ms, [&] {
        if (!window.grab().save(output)) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            code = 1;
        }
        window.close();
    });
    QTimer::singleShot(200, [&] { window.findChild<QPushButton*>("Button1")->click(); });
    kv20::host::run_in_event_loop(bench);
    return code;
}
