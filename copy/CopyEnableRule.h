#pragma once

#include <cstdint>
#include <optional>

#include "copy/CopyOptions.h"

namespace trekvoz {

// What a press of "Копировать" would write now: the files not on the card yet, each in whole
// allocation units of the destination; nothing without a destination.
std::optional<std::uint64_t> BytesToWrite(ProgramState& state, const CopyOptions& options);
// The same with the files, and the songs whose size on the card waits for a look at them.
std::optional<PlanTotals> TotalsToWrite(ProgramState& state, const CopyOptions& options);

// "Копировать" is offered while a folder is chosen and what the run would write, in
// megabytes counted as the free space is (÷ 10485, rounded, ÷ 100), is strictly less than
// the free space.
bool CopyAllowed(std::optional<std::uint64_t> bytesToWrite, double freeSpaceMB);
// The same for an estimate, which allows no copy before every song's size is known.
bool CopyAllowedByTotals(const std::optional<PlanTotals>& toWrite, double freeSpaceMB);

}  // namespace trekvoz
