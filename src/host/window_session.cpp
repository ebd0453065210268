// The window's session keys and what they do: the clock's rate and pause, recording, making a
// lesson by doing it, the LCD saved and copied as a picture, and the pane's lines saved.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "formats/picture.h"
#include "host/airspeed_dialog.h"
#include "host/app_icon.h"
#include "host/click_area.h"
#include "host/elided_label.h"
#include "host/lamp_shape.h"
#include "host/lcd_view.h"
#include "host/lesson_box.h"
#include "host/main_window.h"
#include "host/sensor_slider.h"
#include "host/window_hints.h"
#include "measure/sensor_reading.h"
#include "native/disk_files.h"
#include "native/headless.h"
#include "screens/keys.h"

namespace kv20::host {

// Ctrl+P pauses and resumes the clock, Ctrl+1, Ctrl+2 and Ctrl+3 run it at x1, x10 and x60,
// Ctrl+R starts and stops recording, Ctrl+Shift+R making a lesson, Ctrl+Z tries a lesson's step
// again, Ctrl+S saves the LCD as a PNG, Ctrl+Shift+C copies it.
void MainWindow::create_session_keys() {
    const auto add = [this](QKeySequence keys, auto action) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { bench_->toggle_pause(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { bench_->set_rate(1); });
    add(QKeySequence(Qt::CTRL | Qt::Key_2), [this] { bench_->set_rate(10); });
    add(QKeySequence(Qt::CTRL | Qt::Key_3), [this] { bench_->set_rate(60); });
    add(QKeySequence(Qt::CTRL | Qt::Key_R), [this] { toggle_recording(); });
    // The lesson's key works from its caption box too.
    auto* lesson_key = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), this);
    lesson_key->setContext(Qt::ApplicationShortcut);
    connect(lesson_key, &QShortcut::activated, this, [this] { toggle_lesson(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { try_again(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { save_lcd(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { copy_lcd(); });
}

void MainWindow::toggle_recording() {
    if (bench_->recording()) {
        bench_->stop_recording();
        return;
    }
    const std::string path =
        bench_->recording_path().empty() ? DEFAULT_RECORDING : bench_->recording_path();
    const kv20::Status started = bench_->start_recording(path);
    if (!started) {
        show_status(
            QStringLiteral("RecordField"),
            QStringLiteral("Cannot record: %1").arg(QString::fromStdString(started.error())));
    }
}

// A lesson made by doing it goes into the current folder as kv20-lesson-N.scenario with its
// kv20-lesson-N.student, under the first number free for both when it is saved, so nothing is
// overwritten. A folder that cannot take them is found at the start, and another offered. The
// caption box stands over the communications pane, clear of the faceplate and the LCD.
void MainWindow::toggle_lesson() {
    if (bench_->making_lesson()) {
        end_lesson();
        return;
    }
    start_lesson_in(QString());
}

void MainWindow::start_lesson_in(const QString& folder) {
    const QString name = QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                             .filePath(QStringLiteral("kv20-lesson-1.scenario"));
    const kv20::Status started =
        bench_->start_lesson(folder.isEmpty() ? "kv20-lesson-1.scenario" : name.toStdString());
    if (!started) {
        show_status(QStringLiteral("PictureField"),
                    QStringLiteral("Cannot make a lesson: %1")
                        .arg(QString::fromStdString(started.error())));
        offer_lesson_folder(false);
        return;
    }
    if (!lesson_box_) {
        lesson_box_ = new LessonBox(this);
        connect(lesson_box_, &LessonBox::caption_given, this,
                [this](const QString& caption) { bench_->lesson_caption(caption.toStdString()); });
        connect(lesson_box_, &LessonBox::end_asked, this, [this] { end_lesson(); });
    }
    const QPoint corner = GroupBox1->mapToGlobal(QPoint(8, GroupBox1->height() - 8));
    lesson_box_->setFixedWidth(GroupBox1->width() - 16);
    lesson_box_->adjustSize();
    lesson_box_->move(corner.x(), corner.y() - lesson_box_->frameGeometry().height());
    lesson_box_->show();
}

// A folder for the lesson: to start making it (its folder could not take it), or to save what
// was made (the folder failed at the end): the lesson made so far is kept until it is saved.
void MainWindow::offer_lesson_folder(bool made) {
    // The folder that failed is no place to start from (nor, should it be /proc, to list).
    auto* dialog = new QFileDialog(this,
                                   made ? QStringLiteral("Save the lesson in a folder")
                                        : QStringLiteral("Make the lesson in a folder"),
                                   QDir::homePath());
    dialog->setObjectName(QStringLiteral("LessonFolderDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this, made](const QString& folder) {
        if (!made) return start_lesson_in(folder);
        saved_lesson(bench_->save_lesson(
            QDir(folder).filePath(QStringLiteral("kv20-lesson-1.scenario")).toStdString()));
    });
    dialog->open();
}

void MainWindow::end_lesson() {
    if (!bench_->making_lesson()) return;
    const kv20::Status saved = bench_->stop_lesson();
    if (lesson_box_) lesson_box_->hide();
    saved_lesson(saved);
}

void MainWindow::saved_lesson(const kv20::Status& saved) {
    if (saved) {
        const QString lesson = QString::fromStdString(bench_->lesson_path());
        const QString student =
            QString::fromStdString(session::student_file_name(bench_->lesson_path()));
        show_status(QStringLiteral("PictureField"),
                    QStringLiteral("Saved %1 and %2").arg(lesson, student));
        return;
    }
    show_status(
        QStringLiteral("PictureField"),
        QStringLiteral("Cannot save the lesson: %1 (choose another folder; nothing is lost)")
            .arg(QString::fromStdString(saved.error())));
    if (bench_->lesson_unsaved()) offer_lesson_folder(true);
}

// Into the current folder, under the first free name, so nothing is overwritten.
void MainWindow::save_lcd() {
    QString name;
    for (int n = 1; name.isEmpty() || QFileInfo::exists(name); ++n) {
        name = QStringLiteral("kv20-lcd-%1.png").arg(n);
    }
    const kv20::Status saved = bench_->write_picture(name.toStdString());
    show_status(QStringLiteral("PictureField"),
                saved
                    ? QStringLiteral("Saved %1").arg(name)
                    : QStringLiteral("Cannot save: %1").arg(QString::fromStdString(saved.error())));
}

void MainWindow::copy_lcd() {
    QGuiApplication::clipboard()->setImage(lcd_picture(bench_->shown_frame()));
    show_status(QStringLiteral("PictureField"), QStringLiteral("LCD copied"));
}

void MainWindow::Memo1ContextPopup(const QPoint& at) {
    QMenu* menu = Memo1->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("Memo1Menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* save = menu->addAction(QStringLiteral("Save lines..."));
    save->setObjectName(QStringLiteral("SaveLinesAction"));
    connect(save, &QAction::triggered, this, &MainWindow::ask_for_lines_file);
    // Not exec(): the instrument runs on while the menu is open.
    menu->popup(Memo1->viewport()->mapToGlobal(at));
}

// The toolkit's own dialog rather than the desktop's, opened without a loop of its own, so the
// instrument keeps running behind it.
void MainWindow::ask_for_lines_file() {
    auto* dialog =
        new QFileDialog(this, QStringLiteral("Save lines"), QStringLiteral("kv20-lines.txt"),
                        QStringLiteral("Text files (*.txt);;All files (*)"));
    dialog->setObjectName(QStringLiteral("LinesDialog"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The status bar says how the save went.
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { (void)save_lines(path); });
    dialog->open();
}

kv20::Status MainWindow::save_lines(const QString& path) {
    std::string text;
    std::size_t n = 0;
    for (QTextBlock block = Memo1->document()->begin(); block.isValid() && n < line_times_.size();
         block = block.next(), ++n) {
        text += session::timed_line(line_times_[n], block.text().toStdString());
    }
    // By the rule of every output: aside and renamed, so a failed save leaves an older file whole.
    const kv20::Status saved =
        session::write_file_whole(QFile::encodeName(path).toStdString(), text);
    const QString name = QFileInfo(path).fileName();
    show_status(QStringLiteral("LinesField"),
                saved ? QStringLiteral("%1 lines saved to %2").arg(n).arg(name)
                      : QStringLiteral("Cannot save %1: %2")
                            .arg(name, QString::fromStdString(saved.error())));
    return saved;
}

}  // namespace kv20::host
