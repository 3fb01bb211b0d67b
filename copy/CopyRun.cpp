#include "copy/CopyRun.h"

namespace trekvoz {
// Placeholder until the copy run lands.
void RunCopy(ProgramState&, CopyRunWindow&, platform::Dialogs&) {}
}  // namespace trekvoz
