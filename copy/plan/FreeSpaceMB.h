#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/write/DestinationTraits.h"

namespace trekvoz {

// Free megabytes with two decimals from a byte count; -1 (unknown) gives 0.
double FreeSpaceMBFromBytes(std::int64_t bytes);

// Free megabytes on the file system that holds `folder`, available to this user.
double GetFreeSpaceMB(std::string_view folder);

// The free space of a destination as the window shows it: nothing when the destination
// reports no size (it may not, and statfs gives 0 total and 0 available blocks); else
// GetFreeSpaceMB, 0 when it can't be read.
std::optional<double> DestinationFreeSpaceMB(std::string_view folder,
                                             const platform::DestinationTraits& destination);

}  // namespace trekvoz
