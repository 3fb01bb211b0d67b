#include "copy/CopyEnableRule.h"

#include "copy/FreeSpaceMB.h"
#include "platform/system/FreeSpace.h"

namespace trekvoz {

std::optional<std::uint64_t> BytesToWrite(ProgramState& state, const CopyOptions& options) {
    const std::optional<PlanTotals> totals = TotalsToWrite(state, options);
    if (!totals) return std::nullopt;
    return totals->bytes;
}

std::optional<PlanTotals> TotalsToWrite(ProgramState& state, const CopyOptions& options) {
    const std::optional<CopyPlan> plan = PlanOfNextRun(state, options);
    if (!plan) return std::nullopt;
    return ToCopy(*plan, platform::AllocationUnit(state.DestFolder));
}

bool CopyAllowed(std::optional<std::uint64_t> bytesToWrite, double freeSpaceMB) {
    return bytesToWrite &&
           FreeSpaceMBFromBytes(static_cast<std::int64_t>(*bytesToWrite)) < freeSpaceMB;
}

bool CopyAllowedByTotals(const std::optional<PlanTotals>& toWrite, double freeSpaceMB) {
    return toWrite && toWrite->pending == 0 && CopyAllowed(toWrite->bytes, freeSpaceMB);
}

}  // namespace trekvoz
