// The mount table's parser on any text: the input's first line is a folder, the rest the
// table. Each way of finding the mount that holds the folder agrees with the others.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Check.h"
#include "platform/system/MountInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    using fuzz::Check;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = std::min(input.find('\n'), input.size());
    const std::string_view folder = input.substr(0, lineEnd);
    const std::string_view table = input.substr(std::min(lineEnd + 1, input.size()));

    const std::vector<platform::Mount> mounts = platform::ParseMounts(table);
    const std::vector<std::string> points = platform::ParseMountPoints(table);
    Check(points.size() == mounts.size());
    Check(platform::ParseMountDevices(table).size() == mounts.size());
    for (std::size_t i = 0; i < mounts.size(); ++i)
        Check(!mounts[i].point.empty() && mounts[i].point == points[i]);

    const std::optional<platform::Mount> holding = platform::MountHolding(mounts, folder);
    if (holding) Check(folder.starts_with(holding->point));
    const std::string longest = platform::LongestMountPrefix(points, folder);
    Check(longest == (holding && holding->point.size() > 1 ? holding->point : "/"));
    Check(platform::ParseFileSystemType(table, folder) == (holding ? holding->type : ""));
    return 0;
}
