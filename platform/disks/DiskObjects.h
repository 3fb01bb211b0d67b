#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/MountInfo.h"

namespace trekvoz::platform {

// What the disk service (UDisks2) tells of a block device; byte strings without the NUL
// that ends them on the bus.
struct DiskBlock {
    std::string path;   // the object's path
    std::string drive;  // its drive's object path; "/" when it has none (a loop device)
    std::string device;
    std::vector<std::string> symlinks;
    std::uint64_t deviceNumber = 0;
    bool hintSystem = false;
    bool hasFilesystem = false;
    std::vector<std::string> mountPoints;
};

struct DiskDrive {
    std::string path;
    bool removable = false;
    bool mediaRemovable = false;
    bool ejectable = false;
    bool canPowerOff = false;
};

struct DiskObjects {
    std::vector<DiskBlock> blocks;
    std::vector<DiskDrive> drives;
};

// What is done with the drive once its file systems are unmounted.
enum class DriveFinish { Eject, PowerOff, Nothing };

// Taking out one card: its mounted file systems (object paths), the destination's first, are
// unmounted in order; then the drive is finished.
struct CardRemovalPlan {
    std::vector<std::string> filesystems;
    std::string drive;
    DriveFinish finish = DriveFinish::Nothing;

    bool operator==(const CardRemovalPlan&) const = default;
};

// The plan for the card that holds `mount`: its block found by mount point, else by device
// number, else by device path; nothing when no block is found, or it is a system disk, or its
// drive is missing or not one the user takes out.
std::optional<CardRemovalPlan> PlanCardRemoval(const DiskObjects& objects, const Mount& mount);

}  // namespace trekvoz::platform
