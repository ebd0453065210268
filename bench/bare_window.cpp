// A bare Qt 6 window: the yardstick for the simulator's start-up to its first frame
// (bench/startup.sh). A widget of the simulator's window size with one line of text, since any
// window that shows text pays for finding its fonts; it ends once its first frame is painted.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(621, 404);
    QLabel text(QStringLiteral("KV-20"), &window);
    text.move(10, 10);
    window.show();
    // Posted behind the first paint, so the program ends after its first frame has gone out.
    QTimer::singleShot(0, &app, [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); });
    return app.exec();
}
