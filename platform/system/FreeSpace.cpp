/*
 * Reports the room and the allocation unit of the file system that holds a folder. SpaceOf and
 * AllocationUnit each ask statvfs through FileSystemOf, and AvailableBytes reduces SpaceOf to one
 * number. Nothing is cached, so an answer holds for the moment of the call.
 */
#include "platform/system/FreeSpace.h"

#include <sys/statvfs.h>

#include <optional>
#include <string>

#include "platform/system/FileSystem.h"

namespace trekvoz::platform {

namespace {

std::optional<struct statvfs> FileSystemOf(std::string_view folder) {
    const PathStatus status = ProbePath(folder);
    // A path that was not found is passed on as written, and statvfs decides.
    const std::string path =
        status.kind == EntryKind::Missing ? std::string(folder) : status.diskPath;
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return info;
}

}  // namespace

std::optional<DiskSpace> SpaceOf(std::string_view folder) {
    const std::optional<struct statvfs> info = FileSystemOf(folder);
    if (!info) return std::nullopt;
    // Blocks are counted in f_frsize, not f_bsize: 1000 available blocks of 4096 bytes give
    // 4096000.
    return DiskSpace{
        info->f_blocks, info->f_bavail,
        static_cast<std::int64_t>(info->f_bavail) * static_cast<std::int64_t>(info->f_frsize)};
}

std::int64_t AvailableBytes(std::string_view folder) {
    const std::optional<DiskSpace> space = SpaceOf(folder);
    return space ? space->availableBytes : -1;
}

std::uint64_t AllocationUnit(std::string_view folder) {
    const std::optional<struct statvfs> info = FileSystemOf(folder);
    // The result is at least 1, so callers can divide by it.
    if (!info || info->f_frsize == 0) return 1;
    return info->f_frsize;
}

}  // namespace trekvoz::platform
