#pragma once

#include <string>

#include "copy/CopyPlan.h"
#include "copy/ProgressText.h"
#include "copy/RunOutcome.h"

namespace trekvoz {

// The eject line: every file and folder written is flushed to the card.
inline constexpr const char* kCardMayGo = "Все файлы записаны на карту — её можно извлечь.";
// A card that wraps: ends the run, its message and its report line.
inline constexpr const char* kCardLies =
    "Карта хранит меньше, чем объявляет: возможно, она поддельная.";

// What a run leaves in the window, a line each: that the user stopped it, or which failure
// ended it; the files copied (their size, the time taken, the speed while copying), those skipped
// as already on the card (a source that is its own target among them, said so where the run
// would have changed it), those that failed, each with its file and cause, those not copied after
// a stop, the playlists not written for a source in their place; and, when nothing written can
// still be on its way, that the card may be taken out.
std::string RunReport(const CopyPlan& plan, const RunOutcome& outcome,
                      const platform::NumberFormat& format);

// What a run leaves when the card refused what comes before its first file (the sub-folder,
// a playlist): `message`, the one the user saw, then that nothing of the plan was copied.
std::string ReportBeforeCopying(const CopyPlan& plan, const std::string& message,
                                const platform::NumberFormat& format);

}  // namespace trekvoz
