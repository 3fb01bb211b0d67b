#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trekvoz::platform {

// The longest mount point that holds `canonicalFolder` (an absolute path without "." or ".."
// steps), matched at whole components; "/" when none does.
std::string LongestMountPrefix(const std::vector<std::string>& mountPoints,
                               std::string_view canonicalFolder);

// The text of /proc/self/mountinfo, read afresh; empty when it can't be read within its bound.
std::string ReadMountInfo();

// One mount of /proc/self/mountinfo, escapes (\040 for a blank) decoded: where it is, its
// device (st_dev), its source (a device path such as /dev/sdb1, or what the file system was
// given instead) and its file system type as the table names it ("vfat", "fuse.gvfsd-fuse").
struct Mount {
    std::string point;
    std::uint64_t device = 0;
    std::string source;
    std::string type = {};  // defaulted: mounts made by hand may leave it out

    bool operator==(const Mount&) const = default;
};

std::vector<Mount> ParseMounts(std::string_view mountinfo);

// The points and the devices of those mounts, in the table's order.
std::vector<std::string> ParseMountPoints(std::string_view mountinfo);
std::vector<std::uint64_t> ParseMountDevices(std::string_view mountinfo);

// The mount that holds `canonicalFolder`: the longest mount point matched at whole components,
// the last listed (the one on top) of several at one place.
std::optional<Mount> MountHolding(const std::vector<Mount>& mounts,
                                  std::string_view canonicalFolder);

// The mount that holds `folder` now, symbolic links followed; nothing when the folder is gone.
std::optional<Mount> ReadMountHolding(const std::string& folder);

// The file system type of the mount that holds `canonicalFolder` (the one MountHolding picks)
// in that text: "vfat", "fuseblk", ...; empty when none does.
std::string ParseFileSystemType(std::string_view mountinfo, std::string_view canonicalFolder);

// The mount points of this process, read afresh.
std::vector<std::string> ReadMountPoints();

// Whether a file system with this st_dev is still mounted here, read afresh: false once the
// medium's mount is gone.
bool IsDeviceMounted(std::uint64_t device);

}  // namespace trekvoz::platform
