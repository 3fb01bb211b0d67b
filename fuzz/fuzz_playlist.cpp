// The playlist reader end to end: the input is a playlist file's bytes, written beside a
// few real music files and read into a track list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/PlaylistReader.h"
#include "core/TrackList.h"
#include "fuzz/Check.h"
#include "fuzz/FuzzFolder.h"
#include "platform/system/FileSystem.h"
#include "platform/system/SizeText.h"
#include "platform/system/TextFile.h"
#include "platform/system/Utf8.h"

namespace {
using trekvoz::fuzz::Check;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(folder.playlist(), std::ios::binary | std::ios::trunc) << bytes;

    const char separator = (size % 2 == 0) ? '.' : ',';
    TrackList list;
    ReadPlaylistEntries(list, folder.playlist(), separator);

    // One entry for each of lines 3, 5, 7, ...
    const std::size_t lines = platform::SplitLines(platform::DecodeText(bytes)).size();
    const auto expected = static_cast<std::int32_t>(lines > 2 ? (lines - 1) / 2 : 0);
    Check(list.NameQueue.Count() == expected);
    Check(list.SizeQueue.Count() == expected);
    Check(list.SourceQueue.Count() == expected);

    Check(list.Details.size() == static_cast<std::size_t>(expected));
    list.ForEachEntry([&](const TrackEntry& entry) {
        Check(platform::IsValidUtf8(entry.name) && platform::IsValidUtf8(entry.source));
        if (!entry.Found()) {
            Check(entry.sizeText == kNotFoundSize);
            return;
        }
        // A found entry names a real file and carries a size the program can read back.
        Check(platform::ParseSizeText(entry.sizeText, separator).has_value());
        const platform::PathStatus status = platform::ProbePath(entry.source);
        Check(status.kind == platform::EntryKind::File);
        Check(fuzz::IsRegularFile(status.diskPath));
    });
    return 0;
}
