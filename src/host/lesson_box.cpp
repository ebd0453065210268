#include "host/lesson_box.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "formats/scenario.h"

namespace kv20::host {

LessonBox::LessonBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setObjectName(QStringLiteral("LessonBox"));
    setWindowTitle(QStringLiteral("Making a lesson"));
    setModal(false);
    // The instructor goes on working the instrument: the box takes the keys only when clicked.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* label = new QLabel(
        QStringLiteral("Caption for the student (&Enter gives it; an empty one clears it):"), this);
    label->setWordWrap(true);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("LessonCaption"));
    field_->setMaxLength(200);
    label->setBuddy(field_);
    end_ = new QPushButton(QStringLiteral("End lesson"), this);
    end_->setObjectName(QStringLiteral("LessonEnd"));
    end_->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addWidget(field_, 1);
    row->addWidget(end_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("LessonCaptionNote"));
    note_->setWordWrap(true);
    note_->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addLayout(row);
    layout->addWidget(note_);
    connect(field_, &QLineEdit::textEdited, this, &LessonBox::keep_sayable);
    field_->installEventFilter(this);
    // Once a caption is given the instructor goes back to the instrument: the keys are the knob's
    // again, not the caption's (a Return here would clear the caption just given).
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        emit caption_given(field_->text());
        field_->clear();
        if (parentWidget() != nullptr) parentWidget()->activateWindow();
    });
    connect(end_, &QPushButton::clicked, this, &LessonBox::end_asked);
}

void LessonBox::keep_sayable(const QString& typed) {
    std::size_t dropped = 0;
    const QString kept = QString::fromStdString(session::sayable(typed.toStdString(), &dropped));
    if (dropped == 0) {
        if (kept != typed) field_->setText(kept);  // tabs, as blanks
        note_->hide();
        return;
    }
    const int cursor = std::max(0, field_->cursorPosition() - static_cast<int>(dropped));
    field_->setText(kept);
    field_->setCursorPosition(std::min(cursor, static_cast<int>(kept.size())));
    note_->setText(QStringLiteral("Left out %1 control character%2: a lesson's caption holds "
                                  "printable text only.")
                       .arg(dropped)
                       .arg(dropped == 1 ? QString() : QStringLiteral("s")));
    note_->show();
    adjustSize();
}

// Return in the caption field gives the caption; the window's own Return (a push of the knob)
// must not take it first.
bool LessonBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Closing the box is the same as ending the lesson: nothing is made behind the instructor's back.
void LessonBox::closeEvent(QCloseEvent* event) {
    emit end_asked();
    event->accept();
}

}  // namespace kv20::host
