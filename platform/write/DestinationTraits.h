#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace trekvoz::platform {

// FAT32 keeps a file's size in 32 bits.
inline constexpr std::uint64_t kFat32LargestFile = 0xFFFF'FFFFull;

// What is behind the destination folder, as far as it changes how files are written there.
enum class DestinationKind {
    Card,    // a memory card, a stick, a disk: anything not below
    Phone,   // a phone reached over MTP through the desktop's mount
    Camera,  // a camera reached over PTP through the desktop's mount
};

// What the destination can do. Made from its mount when the destination is chosen and when a
// run starts; a run corrects it by what it meets (a rename that reports success but keeps the
// old name, a time that is not kept). The plan, the writers and the copy-enable rule read it;
// nothing else looks at a file system's type.
struct DestinationTraits {
    DestinationKind kind = DestinationKind::Card;
    bool canRename = true;  // a file takes a new name by rename(), atomically
    // A rename can be told to keep a taken name as it is (RENAME_NOREPLACE); learned false
    // where the file system answers the flag with EINVAL.
    bool takesNoReplace = true;
    bool keepsTimes = true;  // a modification time set on a file stays as set
    bool keepsModes = true;  // a file's mode can be set
    // A file is taken only as one upload, from its first byte to its last: no write at an
    // earlier offset, no truncation, no open of an existing file without O_TRUNC.
    bool frontToBackOnly = false;
    // statfs may report 0 total and 0 available blocks where the device gives no size: that
    // means "not known", not "full".
    bool sizeMayBeUnknown = false;
    // A read through the mount may be answered from a copy on the computer (kio-fuse keeps
    // one), not from the device.
    bool readsMayHitLocalCopy = false;
    // A read may be answered from a cache that dropping a file's pages does not reach: a FUSE
    // driver over a block device reads the device through the device's own cache.
    bool readsMayHitDriverCache = false;
    // The most bytes one file may hold there, where the file system sets a limit of its own.
    std::optional<std::uint64_t> largestFile;

    bool operator==(const DestinationTraits&) const = default;
};

// The traits of a destination on a mount of file system `type` ("fuse.gvfsd-fuse"),
// `firstFolder` being the first folder below the mount point on the way to the destination
// (empty for the mount point itself).
DestinationTraits TraitsOfMount(std::string_view type, std::string_view firstFolder);

// The traits of `canonicalFolder` (absolute, symbolic links resolved) on the mounts that the
// text of /proc/self/mountinfo lists.
DestinationTraits TraitsFromMountInfo(std::string_view mountinfo, std::string_view canonicalFolder);

// The traits of `folder` as mounted now: its canonical path on this process's mounts. A folder
// that can't be resolved gets a card's traits.
DestinationTraits DestinationTraitsOf(std::string_view folder);

}  // namespace trekvoz::platform
