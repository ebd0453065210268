/*
 * Checks how the LCD view finds and repaints the part of a frame that changed. Frames are built
 * from lists of dark pixels; one test compares the computed rectangle, the other presents two
 * frames to a live view and logs its paint events. Rectangles are in view pixels: an LCD pixel is
 * 2 x 2 of them, and rows count by pages of 8, so a page is 16 high.
 */
#include "host/lcd_view.h"

#include <QPaintEvent>
#include <QTest>
#include <vector>

#include "host_tests.h"
#include "lcd/frame.h"

namespace kv20::host::test {

namespace {

LcdFrame frame_with(const std::vector<QPoint>& dark) {
    // Starts from a frame with nothing plotted. Coordinates are narrowed to eight bits, so a point
    // outside the LCD's 114 x 64 pixels does not belong in the list.
    LcdFrame frame{};
    for (const QPoint& p : dark) {
        lcd_plot(frame, static_cast<std::uint8_t>(p.x()), static_cast<std::uint8_t>(p.y()),
                 PLOT_SET);
    }
    return frame;
}

// Counts the view's paints and the region each was asked for.
struct PaintLog : QObject {
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        // False lets the event go on to the view, which still paints as usual while it is being
        // logged.
        return false;
    }
};

}  // namespace

class LcdViewTest : public QObject {
    Q_OBJECT

  private slots:
    void changed_rect_bounds_the_changed_columns_and_pages_data() {
        QTest::addColumn<std::vector<QPoint>>("before");
        QTest::addColumn<std::vector<QPoint>>("after");
        QTest::addColumn<QRect>("changed");
        const std::vector<QPoint> none;
        QTest::newRow("same frame")
            << std::vector<QPoint>{{5, 5}} << std::vector<QPoint>{{5, 5}} << QRect();
        QTest::newRow("top-left pixel")
            << none << std::vector<QPoint>{{0, 0}} << QRect(0, 0, 2, 16);
        QTest::newRow("bottom-right pixel")
            << none << std::vector<QPoint>{{113, 63}} << QRect(226, 112, 2, 16);
        QTest::newRow("a pixel cleared")
            << std::vector<QPoint>{{40, 20}} << none << QRect(80, 32, 2, 16);
        // Columns 3 to 100 give x = 6 and a width of 98 * 2 = 196. Rows 10 and 40 lie in pages 1
        // and 5, so y = 16 and the height is 5 * 16 = 80.
        QTest::newRow("two pages apart")
            << none << std::vector<QPoint>{{3, 10}, {100, 40}} << QRect(6, 16, 196, 80);
        QTest::newRow("left of one page, right of another")
            << std::vector<QPoint>{{100, 0}} << std::vector<QPoint>{{7, 63}}
            << QRect(14, 0, 188, 128);
    }

    void changed_rect_bounds_the_changed_columns_and_pages() {
        QFETCH(std::vector<QPoint>, before);
        QFETCH(std::vector<QPoint>, after);
        QFETCH(QRect, changed);
        QCOMPARE(lcd_changed_rect(frame_with(before), frame_with(after)), changed);
    }

    // A new frame is painted at once where it differs from the one on view, and only there; what
    // the view shows is then the new frame everywhere.
    void a_present_paints_what_changed_and_shows_the_frame() {
        LcdView view(nullptr);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        if (view.devicePixelRatioF() != 1.0) QSKIP("the view paints whole at other scales");
        // Shown before the log is installed, so the log holds nothing but the paint of the second
        // frame.
        view.present(frame_with({{1, 1}, {60, 30}}));
        PaintLog log;
        view.installEventFilter(&log);

        const LcdFrame next = frame_with({{1, 1}, {61, 30}});
        view.present(next);
        // No event loop runs between present() and this check, so a paint that was merely queued
        // would leave the log empty.
        QCOMPARE(log.regions.size(), std::size_t{1});
        QCOMPARE(log.regions[0], QRegion(120, 48, 4, 16));  // column 60 and 61, page 3

        const QImage shown = view.grab().toImage();
        const QImage expected = lcd_picture(next);
        QCOMPARE(shown.copy(0, 0, expected.width(), expected.height()), expected);
    }
};

int run_lcd_view_tests(int argc, char** argv) {
    LcdViewTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "lcd_view_test.moc"
