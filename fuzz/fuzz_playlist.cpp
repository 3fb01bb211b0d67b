// The playlist reader end to end: the input is a playlist file's bytes, written beside a
// few real music files under the extension the first byte chooses, and read into a track
// list.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "core/PlaylistReader.h"
#include "core/TrackList.h"
#include "core/playlists/PlaylistFormat.h"
#include "fuzz/Check.h"
#include "fuzz/FuzzFolder.h"
#include "platform/system/FileSystem.h"
#include "platform/text/SizeText.h"
#include "platform/text/Utf8.h"

namespace {
using trekvoz::fuzz::Check;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    if (size == 0) return 0;
    static const char* const kExtensions[] = {".m3u", ".m3u8", ".pls", ".xspf", ".wpl", ".asx", ""};
    const char* extension = kExtensions[data[0] % std::size(kExtensions)];
    const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    const std::string path = folder.root() + "/list" + extension;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    const platform::NumberFormat numbers =
        (size % 2 == 0) ? platform::NumberFormat{".", ","} : platform::NumberFormat{",", "\u00a0"};
    TrackList list;
    ReadPlaylistEntries(list, path, numbers);

    // One entry for each entry the parser gives, none for a file that is no playlist, the
    // queues and details in step.
    playlists::EntryList parsed;
    if (const auto format = playlists::ChoosePlaylistFormat(bytes, extension))
        playlists::ParsePlaylist(*format, bytes, extension, parsed);
    const auto expected = static_cast<std::int32_t>(parsed.entries.size());
    Check(list.NameQueue.Count() == expected);
    Check(list.SizeQueue.Count() == expected);
    Check(list.SourceQueue.Count() == expected);
    Check(list.Details.size() == static_cast<std::size_t>(expected));

    list.ForEachEntry([&](const TrackEntry& entry) {
        Check(platform::IsValidUtf8(entry.name) && platform::IsValidUtf8(entry.source));
        Check(entry.Found() == (entry.details->missing == MissingReason::None));
        if (!entry.Found()) {
            Check(entry.sizeText == kNotFoundSize);
            return;
        }
        // A found entry names a real file and carries a size the program can read back.
        Check(platform::ParseSizeText(entry.sizeText, numbers).has_value());
        const platform::PathStatus status = platform::ProbePath(entry.source);
        Check(status.kind == platform::EntryKind::File);
        Check(fuzz::IsRegularFile(status.diskPath));
    });
    return 0;
}
