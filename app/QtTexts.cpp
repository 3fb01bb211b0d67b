/*
 * Fills the caller's translator from Qt's own translations folder; installing it is left to the
 * caller.
 */
#include "app/QtTexts.h"

#include <QLibraryInfo>

namespace trekvoz {

bool LoadQtRussianTexts(QTranslator& translator) {
    return translator.load(QStringLiteral("qtbase_ru"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace trekvoz
