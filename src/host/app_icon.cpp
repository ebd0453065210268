#include "host/app_icon.h"

#include <QApplication>
#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>

namespace kv20::host {

// Drawn on a 64-unit grid and scaled, so small sizes keep the same proportions.
QImage app_icon_image(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    // Bezel and face.
    p.setBrush(QColor(46, 46, 48));
    p.drawEllipse(QRectF(1, 1, 62, 62));
    p.setBrush(QColor(14, 14, 16));
    p.drawEllipse(QRectF(4, 4, 56, 56));
    // Alarm lamp.
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRectF(28, 7, 8, 8));
    // LCD with a bar graph and a big figure standing for the airspeed.
    p.setBrush(QColor(0xD4, 0xD0, 0xC8));
    p.drawRect(QRectF(12, 19, 40, 23));
    p.setBrush(Qt::black);
    p.drawRect(QRectF(15, 22, 4, 11));
    p.drawRect(QRectF(21, 22, 4, 11));
    p.drawRect(QRectF(27, 22, 4, 11));
    p.drawRect(QRectF(15, 36, 26, 3));
    // F1 key, knob, F2 key.
    p.setBrush(QColor(110, 110, 116));
    p.drawRoundedRect(QRectF(16, 46, 9, 9), 2, 2);
    p.drawRoundedRect(QRectF(39, 46, 9, 9), 2, 2);
    p.setBrush(QColor(150, 150, 154));
    p.drawEllipse(QRectF(27.5, 47, 9, 9));
    return image;
}

namespace {

// The sizes desktops ask for, offered to the window system as the old set of pixmaps was.
constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};

// Draws a size only when the window system first asks for it, and keeps it: a window on a
// platform that shows no icon never pays for drawing it, and no size is drawn twice. The drawn
// sizes are shared by the copies Qt makes of the icon.
class AppIconEngine : public QIconEngine {
  public:
    AppIconEngine() : drawn_(std::make_shared<std::map<int, QPixmap>>()) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        (void)state;
        const int side = std::max(1, std::min(size.width(), size.height()));
        // As a set of pixmaps answers: the smallest drawn size that is large enough, scaled down.
        const int* best = std::find_if(std::begin(icon_sizes), std::end(icon_sizes),
                                       [side](int s) { return s >= side; });
        const int drawn_side = best != std::end(icon_sizes) ? *best : icon_sizes[6];
        auto at = drawn_->find(drawn_side);
        if (at == drawn_->end()) {
            at = drawn_->emplace(drawn_side, QPixmap::fromImage(app_icon_image(drawn_side))).first;
        }
        QPixmap shown = at->second;
        if (drawn_side > side) {
            shown = shown.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        if (mode == QIcon::Normal || mode == QIcon::Active) return shown;
        // Disabled and selected looks as the style makes them for any icon.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, shown, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min({size.width(), size.height(), icon_sizes[6]});
        return {side, side};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (int side : icon_sizes) sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine* clone() const override { return new AppIconEngine(*this); }
    QString key() const override { return QStringLiteral("kv20-app-icon"); }

  private:
    std::shared_ptr<std::map<int, QPixmap>> drawn_;
};

}  // namespace

QIcon app_icon() {
    return QIcon(new AppIconEngine);
}

namespace {

// Waits for the window's first paint; the icon follows once that frame has been flushed, which
// the backing store does straight after the paint, before any queued call runs.
class IconAfterFirstFrame : public QObject {
  public:
    explicit IconAfterFirstFrame(QWidget& window) : QObject(&window) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                if (QGuiApplication::windowIcon().isNull()) QApplication::setWindowIcon(app_icon());
                deleteLater();
            });
        }
        return false;
    }
};

}  // namespace

void give_icon_after_first_frame(QWidget& window) {
    if (!QGuiApplication::windowIcon().isNull()) return;
    new IconAfterFirstFrame(window);
}

}  // namespace kv20::host
