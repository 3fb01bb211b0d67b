#include "copy/CopyEnableRule.h"

#include "copy/FreeSpaceMB.h"
#include "platform/system/FreeSpace.h"

namespace trekvoz {

std::optional<std::uint64_t> BytesToWrite(ProgramState& state, const CopyOptions& options) {
    const std::optional<CopyPlan> plan = PlanOfNextRun(state, options);
    if (!plan) return std::nullopt;
    return ToCopy(*plan, platform::AllocationUnit(state.DestFolder)).bytes;
}

bool CopyAllowed(std::optional<std::uint64_t> bytesToWrite, double freeSpaceMB) {
    return bytesToWrite &&
           FreeSpaceMBFromBytes(static_cast<std::int64_t>(*bytesToWrite)) < freeSpaceMB;
}

}  // namespace trekvoz
