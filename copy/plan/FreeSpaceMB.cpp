#include "copy/plan/FreeSpaceMB.h"

#include <cmath>

#include "platform/system/FreeSpace.h"

namespace trekvoz {

double FreeSpaceMBFromBytes(std::int64_t bytes) {
    // Unknown space shows as none; this also keeps -1 / 10485 from rounding to -0.
    if (bytes <= 0) return 0;
    return std::nearbyint(static_cast<double>(bytes) / 10485.0) / 100.0;
}

double GetFreeSpaceMB(std::string_view folder) {
    return FreeSpaceMBFromBytes(platform::AvailableBytes(folder));
}

std::optional<double> DestinationFreeSpaceMB(std::string_view folder,
                                             const platform::DestinationTraits& destination) {
    const std::optional<platform::DiskSpace> space = platform::SpaceOf(folder);
    if (!space) return 0;
    if (destination.sizeMayBeUnknown && space->totalBlocks == 0 && space->availableBlocks == 0)
        return std::nullopt;
    return FreeSpaceMBFromBytes(space->availableBytes);
}

}  // namespace trekvoz
