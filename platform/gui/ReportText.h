#pragma once

#include <QPlainTextEdit>

namespace trekvoz::platform {

// A read-only text the user can select and copy, on the window's own colour (so that it does
// not look like a field to type in). It asks its layout for a few lines only and scrolls
// beyond them: the room it gets beyond that is the layout's to give.
class ReportText final : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit ReportText(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
};

}  // namespace trekvoz::platform
