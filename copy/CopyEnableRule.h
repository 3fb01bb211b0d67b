#pragma once

#include <optional>

#include "copy/CopyOptions.h"

namespace trekvoz {

// What a press of "Копировать" would write now, in megabytes counted as the free space is
// (÷ 10485, rounded, ÷ 100): the files not on the card yet, each in whole allocation units
// of the destination; nothing without a destination.
std::optional<double> MegabytesToWrite(ProgramState& state, const CopyOptions& options);

// "Копировать" is offered while a folder is chosen and what the run would write is strictly
// less than the free space.
bool CopyAllowed(std::optional<double> megabytesToWrite, double freeSpaceMB);

}  // namespace trekvoz
