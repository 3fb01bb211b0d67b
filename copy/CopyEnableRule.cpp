#include "copy/CopyEnableRule.h"

#include "copy/FreeSpaceMB.h"
#include "platform/system/FreeSpace.h"

namespace trekvoz {

std::optional<std::uint64_t> BytesToWrite(ProgramState& state, const CopyOptions& options,
                                          KeptCardRecord* record) {
    const CardRecord* known = nullptr;
    if (record != nullptr && !state.DestFolder.empty() && !state.Destination.keepsTimes)
        known = &record->Read(PlanFolder(state, options));
    const std::optional<CopyPlan> plan = PlanOfNextRun(state, options, known);
    if (!plan) return std::nullopt;
    return ToCopy(*plan, platform::AllocationUnit(state.DestFolder)).bytes;
}

bool CopyAllowed(std::optional<std::uint64_t> bytesToWrite, std::optional<double> freeSpaceMB) {
    if (!bytesToWrite) return false;
    return !freeSpaceMB ||
           FreeSpaceMBFromBytes(static_cast<std::int64_t>(*bytesToWrite)) < *freeSpaceMB;
}

std::optional<double> KnownFreeSpaceMB(const ProgramState& state) {
    if (state.FreeSpaceUnknown) return std::nullopt;
    return state.FreeSpaceMB;
}

}  // namespace trekvoz
