#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trekvoz::platform {

// Bytes available to this user on the file system that holds `folder`; -1 when unknown.
std::int64_t AvailableBytes(std::string_view folder);

// What statfs says of the file system that holds a folder.
struct DiskSpace {
    std::uint64_t totalBlocks = 0;
    std::uint64_t availableBlocks = 0;  // to this user
    std::int64_t availableBytes = 0;
};

// That for `folder`; nothing when it can't be asked.
std::optional<DiskSpace> SpaceOf(std::string_view folder);

// The unit in which that file system hands out space to files (f_frsize: a cluster on a
// FAT card); 1 when unknown.
std::uint64_t AllocationUnit(std::string_view folder);

}  // namespace trekvoz::platform
