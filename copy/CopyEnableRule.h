#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>

#include "copy/KnownCard.h"
#include "copy/plan/CardDeletions.h"
#include "copy/plan/CopyOptions.h"

namespace trekvoz {

// The deletions a run of `plan` that keeps the card in step with the open playlist would
// choose among the files `record` lists.
Deletions DeletionsOfRun(ProgramState& state, const CopyPlan& plan, const CardRecord& record);

// What a press of "Копировать" would write now, from one plan of the next run: the files not on
// the card yet, each in whole allocation units of the destination (nothing without a
// destination), and what the deletions it would choose free, counted alike (0 while the
// options don't delete).
struct NextRunTotals {
    std::optional<PlanTotals> toWrite;
    std::uint64_t freed = 0;

    bool operator==(const NextRunTotals&) const = default;
};

// Those totals against what `card` knows of the destination: the folder the run writes into is
// read from the card only when `card` doesn't know it yet. Its record tells which conversions
// are there, and, where the destination keeps no times, which copies. Nothing when `stop` came
// while the folder was read.
std::optional<NextRunTotals> TotalsOfNextRun(ProgramState& state, const CopyOptions& options,
                                             KnownCard& card, const std::stop_token& stop = {});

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
