#include "platform/write/DestinationTraits.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "platform/system/FileSystem.h"
#include "platform/system/MountInfo.h"

namespace trekvoz::platform {

namespace {

// The traits of a device that the desktop reaches over USB by MTP or PTP and mounts through
// FUSE: it takes whole uploads only, and renames by moving the file under its old name.
DestinationTraits Tethered(DestinationKind kind, bool frontToBackOnly, bool readsMayHitLocalCopy) {
    DestinationTraits traits;
    traits.kind = kind;
    traits.canRename = false;
    traits.keepsTimes = false;
    traits.keepsModes = false;
    traits.frontToBackOnly = frontToBackOnly;
    traits.sizeMayBeUnknown = true;
    traits.readsMayHitLocalCopy = readsMayHitLocalCopy;
    return traits;
}

// The first component of `path` below `mountPoint`, which holds it.
std::string_view FirstFolderBelow(std::string_view mountPoint, std::string_view path) {
    std::string_view rest = path.substr(mountPoint.size());
    while (rest.starts_with('/')) rest.remove_prefix(1);
    return rest.substr(0, rest.find('/'));
}

}  // namespace

DestinationTraits TraitsOfMount(std::string_view type, std::string_view firstFolder) {
    if (type == "fuse.gvfsd-fuse") {
        // gvfs's one mount holds every device, each a folder named after its backend.
        if (firstFolder.starts_with("mtp:host="))
            return Tethered(DestinationKind::Phone, true, false);
        if (firstFolder.starts_with("gphoto2:host="))
            return Tethered(DestinationKind::Camera, true, false);
    } else if (type == "fuse.kio-fuse" && firstFolder == "mtp") {
        // kio-fuse writes into a local copy and uploads the whole file when it is closed.
        return Tethered(DestinationKind::Phone, false, true);
    } else if (type == "fuseblk") {
        DestinationTraits card;
        card.readsMayHitDriverCache = true;
        return card;
    } else if (type == "vfat" || type == "msdos") {
        DestinationTraits fat;
        fat.largestFile = kFat32LargestFile;
        return fat;
    }
    return {};
}

DestinationTraits TraitsFromMountInfo(std::string_view mountinfo,
                                      std::string_view canonicalFolder) {
    const std::optional<Mount> mount = MountHolding(ParseMounts(mountinfo), canonicalFolder);
    if (!mount) return {};
    return TraitsOfMount(mount->type, FirstFolderBelow(mount->point, canonicalFolder));
}

DestinationTraits DestinationTraitsOf(std::string_view folder) {
    // Spelt as the user may have typed it: found as Windows would, then its links resolved.
    const PathStatus found = ProbePath(folder);
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(
        found.kind == EntryKind::Missing ? std::string(folder) : found.diskPath, error);
    if (error) return {};
    return TraitsFromMountInfo(ReadMountInfo(), canonical.string());
}

}  // namespace trekvoz::platform
