// The small box beside the window while a lesson is made by doing it: the instructor types a
// caption and gives it with Enter (it becomes a say step at that moment, and shows at once);
// "End lesson", or closing the box, ends the making.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kv20::host {

class LessonBox : public QDialog {
    Q_OBJECT
  public:
    explicit LessonBox(QWidget* parent);

    // The caption field, and the note that says what it left out, for tests.
    QLineEdit* caption_field() const { return field_; }
    QLabel* note() const { return note_; }

  signals:
    void caption_given(const QString& caption);
    void end_asked();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Leaves out, as they are typed or pasted, the characters a lesson file cannot hold, and
    // says so.
    void keep_sayable(const QString& typed);

    QLineEdit* field_;
    QLabel* note_;
    QPushButton* end_;
};

}  // namespace kv20::host
