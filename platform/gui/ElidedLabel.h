#pragma once

#include <QLabel>

namespace trekvoz::platform {

// A label that sizes itself to its text, up to a width past which it would run into a
// neighbouring control; a longer line is elided in the middle. Its accessible name keeps the
// whole text.
class ElidedLabel final : public QLabel {
    Q_OBJECT

  public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text, as set.
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    void SetMaxWidth(int width);
    // The room the text may take, from the label's left edge.
    int MaxWidth() const { return maxWidth_; }

  private:
    void Relayout();

    QString caption_;
    int maxWidth_ = QWIDGETSIZE_MAX;
};

}  // namespace trekvoz::platform
