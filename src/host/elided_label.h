// A one-line label for a status bar field whose text may be any length: it takes the width it is
// given, never asks for more, and cuts its text with an ellipsis; the whole text is its tooltip.
#pragma once

#include <QLabel>

namespace kv20::host {

class ElidedLabel : public QLabel {
  public:
    explicit ElidedLabel(QWidget* parent);

    void set_full_text(const QString& text);
    const QString& full_text() const { return full_; }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();

    QString full_;
};

}  // namespace kv20::host
