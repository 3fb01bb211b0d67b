#pragma once

#include <functional>
#include <string>

#include "platform/system/FileSystem.h"
#include "platform/write/DestinationTraits.h"

namespace trekvoz {

// Puts back into `folder` (ending in "/") the whole files that a run cut off while it put the
// folder in order left in the folder's work folder, before the run that starts now reads the
// card's record. The record goes back first, when the folder has none. A file the record lists
// goes back under its name when its size, and the hash of its bytes read now, are the
// record's; should the name be taken meanwhile, what has it stays, and the file in the work
// folder goes only when the one under its name holds the same bytes. A file the record doesn't
// list (a playlist) goes back only to a free name. Nothing else is moved or deleted: a file
// that differs from its record, or has no free name to go to, stays in the work folder.
// Temporary files are not this sweep's (WorkFolder removes them). No file goes back over a name
// that is taken, and files of `keep` (those the run reads) are neither moved nor deleted;
// `destination` learns whether it takes RENAME_NOREPLACE. An empty work folder, as most runs
// find it, costs its listing alone: `keep` is asked for, and the record read, only when there
// is something to put back.
void PutBackWhatACutOffRunLeft(const std::string& folder, platform::DestinationTraits& destination,
                               const std::function<platform::FileIds()>& keep = {});

}  // namespace trekvoz
