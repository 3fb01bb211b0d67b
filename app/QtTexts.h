#pragma once

#include <QTranslator>

namespace trekvoz {

// Loads Qt's own Russian texts (its file dialogs, buttons, context menus and the command
// line's help) from Qt's translations folder; false when they are not installed.
bool LoadQtRussianTexts(QTranslator& translator);

}  // namespace trekvoz
