#pragma once

#include <cstdint>
#include <optional>

#include "copy/CopyOptions.h"

namespace trekvoz {

// What a press of "Копировать" would write now: the files not on the card yet, each in whole
// allocation units of the destination; nothing without a destination. `record` keeps the
// folder's record between calls; where the destination keeps no times, it tells which files
// are there.
std::optional<std::uint64_t> BytesToWrite(ProgramState& state, const CopyOptions& options,
                                          KeptCardRecord* record = nullptr);

// "Копировать" is offered while a folder is chosen and what the run would write, in
// megabytes counted as the free space is (÷ 10485, rounded, ÷ 100), is strictly less than
// the free space. A destination that reports no free space (nothing) can't be decided for:
// the copy is offered.
bool CopyAllowed(std::optional<std::uint64_t> bytesToWrite, std::optional<double> freeSpaceMB);

// The free space the rule compares with: FreeSpaceMB, or nothing where it is unknown.
std::optional<double> KnownFreeSpaceMB(const ProgramState& state);

}  // namespace trekvoz
