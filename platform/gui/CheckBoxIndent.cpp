#include "platform/gui/CheckBoxIndent.h"

#include <QCheckBox>
#include <QStyle>

namespace trekvoz::platform {

int CheckBoxIndent(const QCheckBox& box) {
    const QStyle& style = *box.style();
    return style.pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &box) +
           style.pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &box);
}

}  // namespace trekvoz::platform
