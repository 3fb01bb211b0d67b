#include "copy/CopyEnableRule.h"

#include "copy/plan/FreeSpaceMB.h"
#include "platform/system/PathParts.h"

namespace trekvoz {

Deletions DeletionsOfRun(ProgramState& state, const CopyPlan& plan, const CardRecord& record) {
    return ChooseDeletions(record.Files(), plan, state.tracks(),
                           std::string(platform::NamePart(state.PlaylistFile)),
                           !state.PlaylistFile.empty());
}

std::optional<NextRunTotals> TotalsOfNextRun(ProgramState& state, const CopyOptions& options,
                                             KnownCard& card, const std::stop_token& stop) {
    NextRunTotals totals;
    if (state.DestFolder.empty()) return totals;
    const KnownCard::Folder* folder = card.FolderAt(PlanFolder(state, options), stop);
    if (folder == nullptr) return std::nullopt;
    // One plan serves both the writing and the deletions.
    const CopyPlan plan = *PlanOfNextRun(state, options, &folder->record, &folder->listing);
    const std::uint64_t unit = card.allocationUnit();
    totals.toWrite = ToCopy(plan, unit);
    if (options.deleteRemoved)
        totals.freed = DeletionsOfRun(state, plan, folder->record).FreedBytes(unit);
    return totals;
}

bool CopyAllowed(std::optional<std::uint64_t> bytesToWrite, std::optional<double> freeSpaceMB,
                 std::uint64_t freedBytes) {
    if (!bytesToWrite) return false;
    return !freeSpaceMB ||
           FreeSpaceMBFromBytes(static_cast<std::int64_t>(*bytesToWrite)) <
               *freeSpaceMB + FreeSpaceMBFromBytes(static_cast<std::int64_t>(freedBytes));
}

std::optional<double> KnownFreeSpaceMB(const ProgramState& state) {
    if (state.FreeSpaceUnknown) return std::nullopt;
    return state.FreeSpaceMB;
}

bool CopyAllowedByTotals(const std::optional<PlanTotals>& toWrite,
                         std::optional<double> freeSpaceMB, std::uint64_t freedBytes) {
    return toWrite && toWrite->pending == 0 && CopyAllowed(toWrite->bytes, freeSpaceMB, freedBytes);
}

}  // namespace trekvoz
