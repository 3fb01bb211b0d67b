#include "copy/CopyEnableRule.h"

#include "copy/plan/FreeSpaceMB.h"
#include "copy/plan/LayoutRecord.h"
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
    const std::string planFolder = PlanFolder(state, options);
    const KnownCard::Folder* folder = card.FolderAt(planFolder, stop);
    if (folder == nullptr) return std::nullopt;
    // The numbered sub-folders' records count as the folder's, and their listings with its.
    CardRecord record = folder->record;
    SongFolderListings listings;
    for (const std::string& subfolder : SongFoldersIn(folder->listing)) {
        const KnownCard::Folder* below = card.FolderAt(planFolder + subfolder + "/", stop);
        if (below == nullptr) return std::nullopt;
        listings.emplace(subfolder, &below->listing);
        AddSongFolderRecord(record, subfolder, below->record);
    }
    // One plan serves both the writing and the deletions.
    const CopyPlan plan = *PlanOfNextRun(state, options, &record, &folder->listing, listings);
    const std::uint64_t unit = card.allocationUnit();
    totals.toWrite = ToCopy(plan, unit);
    if (options.deleteRemoved) totals.freed = DeletionsOfRun(state, plan, record).FreedBytes(unit);
    return totals;
}

// An unknown amount to write refuses the copy even when the free space is unknown too. For
// example, 10485000 bytes count as 10.00 MB: with 10.00 free the copy is refused, as equal is not
// enough, but with 1048500 bytes freed it is 10.00 against 11.00 and allowed.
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

// While a song is pending the sum is not final, so it allows nothing even if it fits so far.
bool CopyAllowedByTotals(const std::optional<PlanTotals>& toWrite,
                         std::optional<double> freeSpaceMB, std::uint64_t freedBytes) {
    return toWrite && toWrite->pending == 0 && CopyAllowed(toWrite->bytes, freeSpaceMB, freedBytes);
}

}  // namespace trekvoz
