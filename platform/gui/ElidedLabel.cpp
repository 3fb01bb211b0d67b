#include "platform/gui/ElidedLabel.h"

#include <QFontMetrics>

namespace trekvoz::platform {

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::SetCaption(const QString& caption) {
    caption_ = caption;
    setAccessibleName(caption);
    Relayout();
}

void ElidedLabel::SetMaxWidth(int width) {
    maxWidth_ = width;
    Relayout();
}

void ElidedLabel::Relayout() {
    const QFontMetrics metrics(font());
    const QString shown = metrics.horizontalAdvance(caption_) <= maxWidth_
                              ? caption_
                              : metrics.elidedText(caption_, Qt::ElideMiddle, maxWidth_);
    setText(shown);
    adjustSize();
}

}  // namespace trekvoz::platform
