#pragma once

#include <cstdint>
#include <string_view>

namespace trekvoz {

// Free megabytes with two decimals from a byte count; -1 (unknown) gives 0.
double FreeSpaceMBFromBytes(std::int64_t bytes);

// Free megabytes on the file system that holds `folder`, available to this user.
double GetFreeSpaceMB(std::string_view folder);

}  // namespace trekvoz
