#include "platform/gui/ReportText.h"

namespace trekvoz::platform {

namespace {

constexpr int kLeastLines = 3;

}  // namespace

ReportText::ReportText(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Window));
    setPalette(colours);
}

QSize ReportText::sizeHint() const {
    return minimumSizeHint();
}

QSize ReportText::minimumSizeHint() const {
    QSize size = QPlainTextEdit::minimumSizeHint();
    const auto margins = static_cast<int>(2 * document()->documentMargin());
    size.setHeight(kLeastLines * fontMetrics().lineSpacing() + 2 * frameWidth() + margins);
    return size;
}

}  // namespace trekvoz::platform
