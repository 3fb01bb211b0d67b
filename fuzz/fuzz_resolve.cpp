// ResolveTrackPath on one playlist line, from a playlist in the fuzz folder or in its
// Cyrillic sub-folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/PlaylistReader.h"
#include "fuzz/Check.h"
#include "fuzz/FuzzFolder.h"
#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"

namespace {
using trekvoz::fuzz::Check;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    if (size == 0) return 0;
    const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    const std::string& playlist = (data[0] & 1) ? folder.nestedPlaylist() : folder.playlist();
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string result = ResolveTrackPath(line, playlist);
    if (result != kUnresolved) {
        const platform::PathStatus status = platform::ProbePath(result);
        Check(status.kind == platform::EntryKind::File);
        Check(fuzz::IsRegularFile(status.diskPath));
    }

    // A line that names an existing file exactly, absolute or relative, is found as written.
    if (line.empty() || line.find('\0') != std::string::npos) return 0;
    std::string slashed = line;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    std::string exact;
    if (line[0] == '/')
        exact = slashed;
    else if (line[0] != '\\' && (line.size() < 2 || line[1] != ':') &&
             static_cast<unsigned char>(line[0]) < 0x80)
        exact = std::string(platform::PathPart(playlist)) + slashed;
    if (!exact.empty() && fuzz::IsRegularFile(exact)) Check(result == exact);
    return 0;
}
