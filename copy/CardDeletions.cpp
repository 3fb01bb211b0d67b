#include "copy/CardDeletions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <set>

#include "platform/system/ContentHash.h"
#include "platform/system/TargetFile.h"
#include "platform/system/Utf8.h"

namespace trekvoz {

namespace {

std::string Folded(const std::string& name) {
    // A name that can't be folded is compared as it stands.
    return platform::FoldCase(name).value_or(name);
}

// How a recorded song is on the card now.
enum class Now { Gone, Changed, Unknown, AsRecorded };

// Its size first, then (when the record has its hash) its bytes.
Now LookAt(const std::string& folder, const RecordedSong& song, bool readBytes) {
    struct stat info {};
    const std::string path = folder + song.name;
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return Now::Gone;
    if (static_cast<std::uint64_t>(info.st_size) != song.size) return Now::Changed;
    if (!readBytes) return Now::AsRecorded;
    // Without a recorded hash nothing tells that they are the bytes the program wrote.
    if (!song.hash) return Now::Unknown;
    const std::optional<std::uint64_t> hash = platform::HashOfFile(path);
    if (!hash) return Now::Unknown;  // unreadable, which says nothing of its bytes
    return *hash == *song.hash ? Now::AsRecorded : Now::Changed;
}

// Still on the card as the record has it: a file of the record's size.
bool StillThere(const std::string& folder, const RecordedSong& song) {
    return LookAt(folder, song, false) == Now::AsRecorded;
}

}  // namespace

std::uint64_t Deletions::FreedBytes(std::uint64_t allocationUnit) const {
    std::uint64_t bytes = 0;
    // Rounds up to whole units: 5000 bytes at a unit of 4096 free 8192, and an empty file frees 0.
    // The unit must not be 0.
    for (const RecordedSong& file : files)
        bytes += (file.size + allocationUnit - 1) / allocationUnit * allocationUnit;
    return bytes;
}

DeletionResult DeleteChosen(const std::string& folder, const std::vector<RecordedSong>& files,
                            const std::stop_token& stop) {
    DeletionResult result;
    for (const RecordedSong& file : files) {
        if (stop.stop_requested()) {
            result.stopped = true;
            break;
        }
        const Now now = LookAt(folder, file, true);
        if (now == Now::Changed) result.changed.push_back(file.name);
        if (now != Now::AsRecorded) continue;
        if (unlink((folder + file.name).c_str()) != 0) {
            result.failure = platform::TargetError(errno, folder);
            return result;
        }
        result.deleted.push_back(file.name);
    }
    if (!result.deleted.empty()) {
        if (platform::CopyResult synced = platform::SyncFolderOf(folder + "."); !synced.ok())
            result.failure = synced.error();
    }
    return result;
}

Deletions ChooseDeletions(const std::vector<RecordedSong>& recorded, const CopyPlan& plan,
                          TrackList& tracks, const std::string& playlist, bool listFromPlaylist) {
    Deletions deletions;
    std::set<std::string> listed;
    bool missing = false;
    tracks.ForEachEntry([&](const TrackEntry& entry) {
        if (entry.Found())
            listed.insert(entry.source);
        else
            missing = true;
    });
    if (!listFromPlaylist) {
        deletions.nothingDeleted = NothingDeleted::NotFromPlaylist;
        return deletions;
    }
    if (missing) {
        deletions.nothingDeleted = NothingDeleted::MissingEntries;
        return deletions;
    }
    std::set<std::string> planned;
    for (const PlanItem& item : plan.items) planned.insert(Folded(item.targetName));
    for (const CardPlaylist& written : plan.playlists) planned.insert(Folded(written.name));
    for (const RecordedSong& song : recorded) {
        if (std::ranges::find(song.playlists, playlist) == song.playlists.end()) continue;
        if (planned.contains(Folded(song.name)) || listed.contains(song.source)) continue;
        if (!StillThere(plan.folder, song)) continue;
        // A file with no hash on record (an older record) can't be told unchanged: it stays.
        if (song.playlists.size() == 1 && !song.hash) continue;
        (song.playlists.size() == 1 ? deletions.files : deletions.otherPlaylists).push_back(song);
    }
    return deletions;
}

}  // namespace trekvoz
