#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "copy/run/RunOutcome.h"
#include "platform/write/CopyError.h"
#include "platform/write/DestinationTraits.h"

namespace trekvoz {

// A file of the folder to be put in its place, and the plan item it counts for.
struct OrderedFile {
    std::string name;  // in its folder, as spelt there
    std::size_t item = 0;
};

// The files that must be put in order after a run: when it added files to a folder that held
// files of the plan already, the plan's files on the card in plan order, each once, then its
// playlists and the card's record (counted for the last file). A run that only deleted moves
// nothing: the files left keep their order around the holes, which a later name may fill. Of the
// files found there, only the program's own by `record` (the record when the run began): one put
// there by hand stays where it is. A folder the run only filled needs nothing: its new names came
// one after another. `songFolder`: of the numbered sub-folder of that name (its own playlists
// and record last); the plan's folder itself for "".
std::vector<OrderedFile> FilesToPutInOrder(const CopyPlan& plan,
                                           const std::vector<ItemOutcome>& outcomes,
                                           const CardRecord& record,
                                           const std::string& songFolder = {});

// Where putting in order failed, and why.
struct OrderFailure {
    std::size_t item = 0;
    platform::CopyError error;
};

// Moves `files` of `folder` into its work folder, then back one after another in their order,
// so that the folder stores them in that order: a new name takes the first free entries big
// enough for it. Renames only, nothing copied, and none over a name that is taken (a file a
// cut-off run left in the work folder stays, and so does the one that would have gone over
// it); without a work folder it does nothing. Stops at the first failure (a pulled card): a
// file left in the work folder under its own name is put back by the next run's start, as the
// card's record says (WorkFolderSweep.h). `destination` learns whether it takes
// RENAME_NOREPLACE.
std::optional<OrderFailure> PutInOrder(const std::string& folder,
                                       const std::vector<OrderedFile>& files,
                                       platform::DestinationTraits& destination);

}  // namespace trekvoz
