#pragma once

#include <string>

#include "core/ProgramState.h"
#include "platform/system/Dialogs.h"

namespace trekvoz {

// What the copy run needs of the main window. The options are read when the run reaches
// the step they govern.
class CopyRunWindow {
  public:
    virtual ~CopyRunWindow() = default;

    virtual bool WriteMplChecked() const = 0;  // "Создать плейлист для Siemens SL45(i) (*.mpl)"
    virtual bool MakeSubfolderChecked() const = 0;  // "Создать папку с именем плейлиста"
    virtual bool TranslitChecked() const = 0;  // "Перевести все названия в транслит"
    virtual bool PrefixChecked() const = 0;  // "Озаглавить группу файлов именем плейлиста"
    virtual void UncheckMakeSubfolder() = 0;

    // The copy phase's notice shown and painted, then the window disabled.
    virtual void BeginCopyPhase() = 0;
    // Names the file about to be copied, painted at once.
    virtual void ShowCopying(const std::string& source) = 0;
    // Copies one file; the window keeps answering the desktop meanwhile.
    virtual bool CopyOneFile(const std::string& source, const std::string& target) = 0;
    // Labels cleared, window enabled, then the list cleared as "Очистить список" does.
    virtual void EndCopyPhase() = 0;
};

// The whole copy run behind "Копировать". Whether it completes or stops, DestFolder ends as
// it was when the run began.
void RunCopy(ProgramState& state, CopyRunWindow& window, platform::Dialogs& dialogs);

}  // namespace trekvoz
