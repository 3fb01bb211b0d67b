#include "platform/disks/DiskObjects.h"

#include <algorithm>
#include <functional>

namespace trekvoz::platform {

namespace {

bool Holds(const std::vector<std::string>& list, const std::string& wanted) {
    return std::find(list.begin(), list.end(), wanted) != list.end();
}

const DiskBlock* FindBlock(const DiskObjects& objects,
                           const std::function<bool(const DiskBlock&)>& matches) {
    const auto found = std::find_if(objects.blocks.begin(), objects.blocks.end(), matches);
    return found == objects.blocks.end() ? nullptr : &*found;
}

// A FUSE file system's mount has a device number of its own, so the source tells then.
const DiskBlock* BlockOf(const DiskObjects& objects, const Mount& mount) {
    if (const DiskBlock* block = FindBlock(
            objects, [&](const DiskBlock& b) { return Holds(b.mountPoints, mount.point); }))
        return block;
    if (const DiskBlock* block =
            FindBlock(objects, [&](const DiskBlock& b) { return b.deviceNumber == mount.device; }))
        return block;
    if (mount.source.empty()) return nullptr;
    return FindBlock(objects, [&](const DiskBlock& b) {
        return b.device == mount.source || Holds(b.symlinks, mount.source);
    });
}

DriveFinish FinishOf(const DiskDrive& drive) {
    if (drive.mediaRemovable && drive.ejectable) return DriveFinish::Eject;
    if (drive.canPowerOff) return DriveFinish::PowerOff;
    return DriveFinish::Nothing;
}

}  // namespace

std::optional<CardRemovalPlan> PlanCardRemoval(const DiskObjects& objects, const Mount& mount) {
    const DiskBlock* block = BlockOf(objects, mount);
    if (block == nullptr || block->hintSystem) return std::nullopt;
    const auto drive = std::find_if(objects.drives.begin(), objects.drives.end(),
                                    [&](const DiskDrive& d) { return d.path == block->drive; });
    if (drive == objects.drives.end() || !drive->removable) return std::nullopt;

    CardRemovalPlan plan{{}, drive->path, FinishOf(*drive)};
    // The destination's own file system is unmounted even when the service does not list it
    // as mounted (it sees the FUSE mount under the device's name only).
    plan.filesystems.push_back(block->path);
    for (const DiskBlock& other : objects.blocks)
        if (&other != block && other.drive == drive->path && other.hasFilesystem &&
            !other.mountPoints.empty())
            plan.filesystems.push_back(other.path);
    return plan;
}

}  // namespace trekvoz::platform
