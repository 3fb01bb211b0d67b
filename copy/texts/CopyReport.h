#pragma once

#include <string>

#include "copy/plan/CopyPlan.h"
#include "copy/run/RunOutcome.h"
#include "copy/texts/ProgressText.h"

namespace trekvoz {

// The card's line: every listed file is on the card, and nothing written is on its way.
inline constexpr const char* kAllOnCard = "Все файлы записаны на карту — её можно извлечь.";
// The same when some listed files are not on the card: failed, not found, or not reached.
inline constexpr const char* kWrittenKept = "Записанное сохранено на карте — её можно извлечь.";
// A card that wraps: ends the run, its message and its report line.
inline constexpr const char* kCardLies =
    "Карта хранит меньше, чем объявляет: возможно, она поддельная.";

// The card's record took the first files by name, not all: more than its bound are there.
inline constexpr const char* kRecordIncomplete =
    "Список файлов на карте неполон: больше 100 000 файлов в папке";
// The same when the entries of the files would make it larger than its bound.
inline constexpr const char* kRecordTooLarge = "Список файлов на карте неполон: он слишком велик";
// The record read when the run began was damaged: it is kept beside, and nothing is deleted.
inline constexpr const char* kRecordDamaged =
    "Список файлов на карте повреждён: удаление с карты отключено";

// What a run leaves in the window.
struct CopyReport {
    std::string text;  // a line each
    // Everything the run wrote is on the card, which may be taken out; the last line says so.
    bool cardMayGo = false;
};

// The report of a run, a line each: that the user stopped it, or which failure ended it; the
// files copied (their size and, unless the run was too short to tell, the time taken and the
// speed while copying; how many of them were converted), those skipped as already on the card
// (a source that is its own target among them, said so where the run would have changed it),
// those listed but not found, those that failed, each with its file and cause, those not copied
// after a stop, the playlists not written for a source in their place; what the check on the
// card found, when it read anything back; and, when nothing written can still be on its way,
// that the card may be taken out.
CopyReport RunReport(const CopyPlan& plan, const RunOutcome& outcome,
                     const platform::NumberFormat& format);

// What a run leaves when the card refused what comes before its first file (the sub-folder,
// a playlist): `message`, the one the user saw, then that nothing of the plan was copied. No
// word of taking the card out: it has just refused a write.
CopyReport ReportBeforeCopying(const CopyPlan& plan, const std::string& message,
                               const platform::NumberFormat& format);

}  // namespace trekvoz
