// The location resolver on one location, from a playlist in the fuzz folder or in its
// Cyrillic sub-folder, read as a path-or-URL, as an XSPF URI or as an M3U line; the first
// byte chooses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/playlists/LocationResolver.h"
#include "fuzz/Check.h"
#include "fuzz/FuzzFolder.h"
#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"
#include "platform/text/Utf8.h"

namespace {
using trekvoz::fuzz::Check;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz;
    if (size == 0) return 0;
    const fuzz::FuzzFolder& folder = fuzz::FuzzFolder::Get();
    const std::string& playlist = (data[0] & 1) ? folder.nestedPlaylist() : folder.playlist();
    const playlists::LocationForm forms[] = {
        playlists::LocationForm::PathOrUrl, playlists::LocationForm::Uri,
        playlists::LocationForm::M3uLine, playlists::LocationForm::M3uLine};
    const playlists::LocationForm form = forms[(data[0] >> 1) & 3];
    const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    playlists::PlaylistEntry entry;
    entry.location = line;

    const playlists::Resolution resolution =
        playlists::LocationResolver(playlist).Resolve(entry, form);
    const auto same = [](const playlists::Resolution& a, const playlists::Resolution& b) {
        return a.path == b.path && a.sizeBytes == b.sizeBytes && a.reason == b.reason &&
               a.lookedUp == b.lookedUp;
    };
    if (line.starts_with("file:")) {
        // A plain "file:///" URL is read without QUrl; in capitals QUrl reads it: both alike.
        playlists::PlaylistEntry capitals;
        capitals.location = "FILE" + line.substr(4);
        Check(same(resolution, playlists::LocationResolver(playlist).Resolve(capitals, form)));
    }
    if (form == playlists::LocationForm::M3uLine) {
        // An M3U line is a path or URL first: only a line with an escape that names no file
        // as written may be found through its decoded reading, and a miss reads the same.
        const playlists::Resolution written = playlists::LocationResolver(playlist).Resolve(
            entry, playlists::LocationForm::PathOrUrl);
        if (written.path || !resolution.path) {
            Check(same(resolution, written));
        } else {
            Check(line.find('%') != std::string::npos && platform::IsValidUtf8(*resolution.path));
        }
    }
    Check(resolution.path.has_value() == (resolution.reason == MissingReason::None));
    if (resolution.path) {
        const platform::PathStatus status = platform::ProbePath(*resolution.path);
        Check(status.kind == platform::EntryKind::File);
        Check(fuzz::IsRegularFile(status.diskPath));
    }
    const platform::PathStatus lookedUp = platform::ProbePath(resolution.lookedUp);
    switch (resolution.reason) {
        case MissingReason::Folder:
            Check(lookedUp.kind == platform::EntryKind::Directory);
            break;
        case MissingReason::NotAFile:
            Check(lookedUp.kind == platform::EntryKind::Other);
            break;
        case MissingReason::NoSuchFile:
            Check(!resolution.lookedUp.empty() && lookedUp.kind != platform::EntryKind::File);
            break;
        default:
            Check(resolution.lookedUp.empty());
    }

    // A plain line that names an existing file exactly, absolute or relative, is found as
    // written. Lines with a ":" may be URLs or drive paths; an XSPF location is a URI.
    if (form == playlists::LocationForm::Uri || line.empty() ||
        line.find_first_of(std::string(":\\\0", 3)) != std::string::npos)
        return 0;
    const std::string exact =
        line[0] == '/' ? line : std::string(platform::PathPart(playlist)) + line;
    if (static_cast<unsigned char>(line[0]) < 0x80 && fuzz::IsRegularFile(exact))
        Check(resolution.path == exact);
    return 0;
}
