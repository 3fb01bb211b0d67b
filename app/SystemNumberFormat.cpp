/*
 * Takes the decimal and group separators from the system locale, as UTF-8 strings.
 */
#include "app/SystemNumberFormat.h"

#include <QLocale>

namespace trekvoz {

platform::NumberFormat SystemNumberFormat() {
    const QLocale system = QLocale::system();
    return {system.decimalPoint().toStdString(), system.groupSeparator().toStdString()};
}

}  // namespace trekvoz
