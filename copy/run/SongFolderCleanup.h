#pragma once

#include <string>
#include <vector>

#include "copy/plan/CardDeletions.h"
#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "copy/run/RunOutcome.h"

namespace trekvoz {

// The files a run copied again into their new folder, where the card can't rename, as they
// were left in the old one: each to be deleted there (DeleteChosen), now that its copy is in
// place. `before`: the card's record when the run began.
std::vector<RecordedFile> CopiedAgainFrom(const CopyPlan& plan,
                                          const std::vector<ItemOutcome>& outcomes,
                                          const CardRecord& before);

// Removes each numbered sub-folder of the plan's folder that the plan puts no song into, that
// holds no file of `record` (the card's record after the run), and nothing else but the
// program's own: its record, a playlist of the plan's that each such folder has (the .mpl), an
// empty work folder. Best effort: a folder that can't be removed stays, as does one that holds
// anything more.
void RemoveEmptiedSongFolders(const CopyPlan& plan, const CardRecord& record);

}  // namespace trekvoz
