#include "host/group_frame.h"

#include <QApplication>
#include <QGroupBox>
#include <QPixmapCache>
#include <QStyle>
#include <QTest>

#include "host_tests.h"

namespace kv20::host::test {

namespace {

// What the group shows, painted with whatever the pixmap cache holds at the time.
QImage paint_group() {
    QGroupBox group(QStringLiteral(" Communications "));
    group.resize(297, 306);
    return group.grab().toImage();
}

}  // namespace

class GroupFrameTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        if (QApplication::style()->name() != QLatin1String("fusion")) {
            QSKIP("the group frame's picture belongs to the Fusion style");
        }
        QPixmapCache::clear();
    }
    void cleanup() { QPixmapCache::clear(); }

    // The style asks the cache under the toolkit's own key and is handed the primed picture,
    // whose pixels are those the toolkit decodes from its resource.
    void the_style_is_handed_the_primed_picture() {
        const QImage decoded = QPixmap(group_frame_resource()).toImage();
        QVERIFY(!decoded.isNull());
        QPixmapCache::clear();

        const QPixmap primed = prime_group_frame();
        QVERIFY(!primed.isNull());
        QCOMPARE(primed.toImage(), decoded);
        const QPixmap asked(group_frame_resource());
        QCOMPARE(asked.cacheKey(), primed.cacheKey());
    }

    void the_group_looks_the_same_primed_or_not() {
        const QImage decoded = paint_group();
        QPixmapCache::clear();
        QVERIFY(!prime_group_frame().isNull());
        const QImage primed = paint_group();
        QCOMPARE(primed, decoded);
        // The frame is there to compare: its top-left corner differs from the group's middle.
        QVERIFY(decoded.pixel(2, 12) != decoded.pixel(148, 150));
    }
};

int run_group_frame_tests(int argc, char** argv) {
    GroupFrameTest suite;
    return QTest::qExec(&suite, argc, argv);
}

}  // namespace kv20::host::test

#include "group_frame_test.moc"
