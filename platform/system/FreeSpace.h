#pragma once

#include <cstdint>
#include <string_view>

namespace trekvoz::platform {

// Bytes available to this user on the file system that holds `folder`; -1 when unknown.
std::int64_t AvailableBytes(std::string_view folder);

// The unit in which that file system hands out space to files (f_frsize: a cluster on a
// FAT card); 1 when unknown.
std::uint64_t AllocationUnit(std::string_view folder);

}  // namespace trekvoz::platform
