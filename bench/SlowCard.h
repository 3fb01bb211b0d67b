#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "tests/support/FaultFileSystem.h"

namespace trekvoz::bench {

// The tests' fault file system over `backing`, mounted at `mountPoint` with its reads and
// writes delayed to the given rates (bytes per second; 0: no delay): a slow device. Both
// folders are made when missing.
void MountSlow(std::optional<testing::FaultFileSystem>& mount, const std::filesystem::path& backing,
               const std::filesystem::path& mountPoint, std::uint64_t readRate,
               std::uint64_t writeRate);

}  // namespace trekvoz::bench
