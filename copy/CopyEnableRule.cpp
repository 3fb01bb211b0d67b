#include "copy/CopyEnableRule.h"

#include "copy/FreeSpaceMB.h"
#include "platform/system/FreeSpace.h"
#include "platform/system/PathParts.h"

namespace trekvoz {

namespace {

// Whether the plan of the next run asks the folder's record which files are there already:
// for the conversions always, for the copies where the destination keeps no times.
bool PlanAsksTheRecord(const ProgramState& state, const CopyOptions& options) {
    return options.conversion || !state.Destination.keepsTimes;
}

}  // namespace

std::optional<std::uint64_t> BytesToWrite(ProgramState& state, const CopyOptions& options,
                                          KeptCardRecord* record) {
    const std::optional<PlanTotals> totals = TotalsToWrite(state, options, record);
    if (!totals) return std::nullopt;
    return totals->bytes;
}

std::optional<PlanTotals> TotalsToWrite(ProgramState& state, const CopyOptions& options,
                                        KeptCardRecord* record) {
    const CardRecord* known = nullptr;
    if (record != nullptr && !state.DestFolder.empty() && PlanAsksTheRecord(state, options))
        known = &record->Read(PlanFolder(state, options));
    const std::optional<CopyPlan> plan = PlanOfNextRun(state, options, known);
    if (!plan) return std::nullopt;
    return ToCopy(*plan, platform::AllocationUnit(state.DestFolder));
}

Deletions DeletionsOfRun(ProgramState& state, const CopyPlan& plan, const CardRecord& record) {
    std::vector<RecordedSong> recorded;
    for (const RecordedFile* file : record.Files())
        recorded.push_back(
            {file->name, file->size, file->playlists, file->source.path, file->hash});
    return ChooseDeletions(recorded, plan, state.tracks(),
                           std::string(platform::NamePart(state.PlaylistFile)),
                           !state.PlaylistFile.empty());
}

std::uint64_t BytesFreed(ProgramState& state, const CopyOptions& options, KeptCardRecord& record) {
    if (!options.deleteRemoved || state.DestFolder.empty()) return 0;
    const CardRecord& known = record.Read(PlanFolder(state, options));
    const std::optional<CopyPlan> plan = PlanOfNextRun(state, options, &known);
    if (!plan) return 0;
    return DeletionsOfRun(state, *plan, known)
        .FreedBytes(platform::AllocationUnit(state.DestFolder));
}

NextRunTotals TotalsOfNextRun(ProgramState& state, const CopyOptions& options,
                              KeptCardRecord& record) {
    NextRunTotals totals;
    if (state.DestFolder.empty()) return totals;
    // One plan serves both the writing and the deletions.
    const CardRecord* known = nullptr;
    if (options.deleteRemoved || PlanAsksTheRecord(state, options))
        known = &record.Read(PlanFolder(state, options));
    const std::optional<CopyPlan> plan = PlanOfNextRun(state, options, known);
    if (!plan) return totals;
    const std::uint64_t unit = platform::AllocationUnit(state.DestFolder);
    totals.toWrite = ToCopy(*plan, unit);
    if (options.deleteRemoved) totals.freed = DeletionsOfRun(state, *plan, *known).FreedBytes(unit);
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
