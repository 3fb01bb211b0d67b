#include "copy/plan/CardPlaylist.h"

namespace trekvoz {

platform::CopyResult RewritePlaylist(const CardPlaylist& playlist,
                                     const std::vector<ListedFile>& files,
                                     platform::CardWriter& writer) {
    const std::string bytes = playlist.content(files);
    // A phone takes a file only as a new upload, never in place: written once more.
    if (writer.destination().frontToBackOnly) return writer.Write(playlist.path, bytes);
    // A card that can't rename would lose the playlist for good should its direct write
    // fail; in place it is never longer than before.
    if (writer.WritesDirectly()) return writer.Overwrite(playlist.path, bytes);
    platform::CopyResult result = writer.Write(playlist.path, bytes);
    if (result.ok() || result.error().cause != platform::CopyCause::NoSpace) return result;
    return writer.Overwrite(playlist.path, bytes);
}

}  // namespace trekvoz
