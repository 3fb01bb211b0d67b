#pragma once

#include <optional>

#include "copy/CopyEnableRule.h"
#include "platform/system/FreeSpace.h"

namespace trekvoz::testing {

// The totals of the next run as the planning worker counts them, the card read now: in its
// allocation units, its folder and record as they are.
inline NextRunTotals NextRun(ProgramState& state, const CopyOptions& options) {
    KnownCard card(platform::AllocationUnit(state.DestFolder));
    return *TotalsOfNextRun(state, options, card);
}

// What it writes, nothing without a destination.
inline std::optional<std::uint64_t> BytesToWrite(ProgramState& state, const CopyOptions& options) {
    const std::optional<PlanTotals> toWrite = NextRun(state, options).toWrite;
    if (!toWrite) return std::nullopt;
    return toWrite->bytes;
}

}  // namespace trekvoz::testing
