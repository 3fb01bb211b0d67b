#pragma once

#include <QLabel>

namespace trekvoz::platform {

// A label that asks its layout for room for its whole text. One that may be elided (a path in
// the middle, a line of several things at its end) takes what room there is and, when that
// is too little, shows its text elided, with the whole text as its tooltip. Its accessible name
// keeps the whole text, and an empty label keeps the height of a line, so that texts coming and
// going move nothing.
class ElidedLabel final : public QLabel {
    Q_OBJECT

  public:
    enum class Fit { Whole, ElideMiddle, ElideRight };

    explicit ElidedLabel(QWidget* parent = nullptr);

    // The whole text, as set.
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    Fit fit() const { return fit_; }
    void SetFit(Fit fit);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The shown text, elided to the width the label has.
    void Relayout();

    QString caption_;
    Fit fit_ = Fit::Whole;
};

}  // namespace trekvoz::platform
