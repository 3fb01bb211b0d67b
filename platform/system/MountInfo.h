#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz::platform {

// The mount points listed in the text of /proc/self/mountinfo, octal escapes (\040 for a
// blank) decoded.
std::vector<std::string> ParseMountPoints(std::string_view mountinfo);

// The longest mount point that holds `canonicalFolder` (an absolute path without "." or ".."
// steps), matched at whole components; "/" when none does.
std::string LongestMountPrefix(const std::vector<std::string>& mountPoints,
                               std::string_view canonicalFolder);

// One mount of the table: where it is mounted, and its file system type as the table names
// it ("vfat", "fuse.gvfsd-fuse").
struct Mount {
    std::string point;
    std::string type;
};

// The mounts listed in the text of /proc/self/mountinfo, escapes decoded.
std::vector<Mount> ParseMounts(std::string_view mountinfo);

// The mount that holds `canonicalFolder`: the longest mount point that is a prefix of it at
// whole components; nothing when none is.
std::optional<Mount> MountHolding(const std::vector<Mount>& mounts,
                                  std::string_view canonicalFolder);

// The text of /proc/self/mountinfo, read afresh.
std::string ReadMountInfo();

// The devices (st_dev values) of the mounts listed in that text.
std::vector<std::uint64_t> ParseMountDevices(std::string_view mountinfo);

// The mount points of this process, read afresh.
std::vector<std::string> ReadMountPoints();

// Whether a file system with this st_dev is still mounted here, read afresh: false once the
// medium's mount is gone.
bool IsDeviceMounted(std::uint64_t device);

}  // namespace trekvoz::platform
