#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/Expected.h"

namespace trekvoz::platform {

// How many bytes the program reads of a file it takes in whole, by what the file is; the
// card's record and a cover picture have bounds of their own beside their readers.
inline constexpr std::uint64_t kPlaylistBound = 256 * 1024 * 1024;
inline constexpr std::uint64_t kMountTableBound = 16 * 1024 * 1024;

// Why a file was not read whole.
enum class ReadRefusal {
    Missing,     // nothing at the path
    NotAFile,    // a folder, a device, a pipe or a socket
    TooLarge,    // more bytes than the bound
    Unreadable,  // the open or a read failed
};

// The whole content of a regular file, or why not. The path is resolved like every file
// service's; the file is opened without blocking (a pipe that took its place must not hang),
// and at most `bound` bytes are taken whatever size it reports: a /proc file reports 0, a
// file may grow while read, and /proc/self/pagemap never ends.
Expected<std::string, ReadRefusal> ReadWholeFile(std::string_view path, std::uint64_t bound);

}  // namespace trekvoz::platform
