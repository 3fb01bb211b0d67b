#pragma once

#include <cstdint>
#include <optional>

#include "copy/CardDeletions.h"
#include "copy/CopyOptions.h"

namespace trekvoz {

// What a press of "Копировать" would write now: the files not on the card yet, each in whole
// allocation units of the destination; nothing without a destination. `record` keeps the
// folder's record between calls; it tells which conversions are there, and, where the
// destination keeps no times, which copies.
std::optional<std::uint64_t> BytesToWrite(ProgramState& state, const CopyOptions& options,
                                          KeptCardRecord* record = nullptr);
// The same with the files, and the songs whose size on the card waits for a look at them.
std::optional<PlanTotals> TotalsToWrite(ProgramState& state, const CopyOptions& options,
                                        KeptCardRecord* record = nullptr);

// The deletions a run of `plan` that keeps the card in step with the open playlist would
// choose among the files `record` lists.
Deletions DeletionsOfRun(ProgramState& state, const CopyPlan& plan, const CardRecord& record);

// What the deletions a press of "Копировать" would choose free, each file in whole allocation
// units of the destination; 0 while the options don't delete or no folder is chosen.
std::uint64_t BytesFreed(ProgramState& state, const CopyOptions& options, KeptCardRecord& record);

// TotalsToWrite and BytesFreed together, from one plan of the next run.
struct NextRunTotals {
    std::optional<PlanTotals> toWrite;
    std::uint64_t freed = 0;
};
NextRunTotals TotalsOfNextRun(ProgramState& state, const CopyOptions& options,
                              KeptCardRecord& record);

// "Копировать" is offered while a folder is chosen and what the run would write, in
// megabytes counted as the free space is (÷ 10485, rounded, ÷ 100), is strictly less than
// the free space plus what its deletions free, counted alike. A destination that reports no
// free space (nothing) can't be decided for: the copy is offered.
bool CopyAllowed(std::optional<std::uint64_t> bytesToWrite, std::optional<double> freeSpaceMB,
                 std::uint64_t freedBytes = 0);
// The same for an estimate, which allows no copy before every song's size is known.
bool CopyAllowedByTotals(const std::optional<PlanTotals>& toWrite,
                         std::optional<double> freeSpaceMB, std::uint64_t freedBytes = 0);

// The free space the rule compares with: FreeSpaceMB, or nothing where it is unknown.
std::optional<double> KnownFreeSpaceMB(const ProgramState& state);

}  // namespace trekvoz
