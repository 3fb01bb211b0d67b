#include "bench/SlowCard.h"

#include "bench/BenchSupport.h"

namespace trekvoz::bench {

void MountSlow(std::optional<testing::FaultFileSystem>& mount, const std::filesystem::path& backing,
               const std::filesystem::path& mountPoint, std::uint64_t readRate,
               std::uint64_t writeRate) {
    std::filesystem::create_directories(backing);
    std::filesystem::create_directories(mountPoint);
    mount.emplace(backing.string(), mountPoint.string());
    if (!mount->mounted()) Fail(mount->error());
    testing::Faults faults;
    faults.readRate = readRate;
    faults.writeRate = writeRate;
    mount->Set(faults);
}

}  // namespace trekvoz::bench
