/*
 * Shows a caption cut to the width limit while caption_ stays whole: a new caption or limit
 * rebuilds the shown text from it, so raising the limit brings elided characters back.
 */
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
    QStringList lines = caption_.split(QLatin1Char('\n'));
    // Each line is measured and cut on its own.
    for (QString& line : lines)
        if (metrics.horizontalAdvance(line) > maxWidth_)
            line = metrics.elidedText(line, Qt::ElideMiddle, maxWidth_);
    setText(lines.join(QLatin1Char('\n')));
    adjustSize();
}

}  // namespace trekvoz::platform
