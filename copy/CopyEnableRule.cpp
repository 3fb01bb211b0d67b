#include "copy/CopyEnableRule.h"

#include "copy/FreeSpaceMB.h"
#include "platform/system/FreeSpace.h"

namespace trekvoz {

std::optional<double> MegabytesToWrite(ProgramState& state, const CopyOptions& options) {
    const std::optional<CopyPlan> plan = PlanOfNextRun(state, options);
    if (!plan) return std::nullopt;
    const std::uint64_t bytes = ToCopy(*plan, platform::AllocationUnit(state.DestFolder)).bytes;
    return FreeSpaceMBFromBytes(static_cast<std::int64_t>(bytes));
}

bool CopyAllowed(std::optional<double> megabytesToWrite, double freeSpaceMB) {
    return megabytesToWrite && *megabytesToWrite < freeSpaceMB;
}

}  // namespace trekvoz
