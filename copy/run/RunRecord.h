#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "copy/run/RunOutcome.h"

namespace trekvoz {

// The record of the plan's folder after a run, listing only what is on the card: of `before`
// (the record read when the run began) the files still there as it names them; each file the
// run copied or converted, with how it was made and its hash where the run hashed it
// (`hashes`, one per item, of what was written); and `playlist`
// (the playlist file's name) added to the files found there already. A file the program did
// not write is never added.
CardRecord RecordAfterRun(const CardRecord& before, const CopyPlan& plan,
                          const std::vector<ItemOutcome>& outcomes,
                          const std::vector<std::optional<std::uint64_t>>& hashes,
                          const std::string& playlist);

}  // namespace trekvoz
