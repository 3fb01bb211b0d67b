#include "platform/gui/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

namespace trekvoz::platform {

namespace {

// Room enough for a few characters on either side of the ellipsis.
constexpr int kElidedCharacters = 12;

}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::SetCaption(const QString& caption) {
    caption_ = caption;
    setAccessibleName(caption);
    updateGeometry();
    Relayout();
}

void ElidedLabel::SetFit(Fit fit) {
    fit_ = fit;
    updateGeometry();
    Relayout();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // An empty text is a line high all the same.
    const QSize text = metrics.size(0, caption_.isEmpty() ? QStringLiteral(" ") : caption_);
    const QMargins margins = contentsMargins();
    const int extra = 2 * margin();
    return {(caption_.isEmpty() ? 0 : text.width()) + margins.left() + margins.right() + extra,
            text.height() + margins.top() + margins.bottom() + extra};
}

QSize ElidedLabel::minimumSizeHint() const {
    QSize size = sizeHint();
    if (fit_ != Fit::Whole)
        size.setWidth(std::min(size.width(), fontMetrics().averageCharWidth() * kElidedCharacters));
    return size;
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Relayout();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        Relayout();
    }
}

void ElidedLabel::Relayout() {
    const QFontMetrics metrics(font());
    const int room = contentsRect().width() - 2 * margin();
    bool elided = false;
    QStringList lines = caption_.split(QLatin1Char('\n'));
    if (fit_ != Fit::Whole) {
        const Qt::TextElideMode mode = fit_ == Fit::ElideMiddle ? Qt::ElideMiddle : Qt::ElideRight;
        for (QString& line : lines) {
            if (metrics.horizontalAdvance(line) <= room) continue;
            line = metrics.elidedText(line, mode, room);
            elided = true;
        }
    }
    setText(lines.join(QLatin1Char('\n')));
    setToolTip(elided ? caption_ : QString());
}

}  // namespace trekvoz::platform
