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
    return platform::FoldCase(name).value_or(name);
}

// Still on the card as the record has it: a file of the record's size.
bool StillThere(const std::string& folder, const RecordedSong& song) {
    struct stat info {};
    const std::string path = folder + song.name;
    return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           static_cast<std::uint64_t>(info.st_size) == song.size;
}

// The file's bytes still hash as recorded. Without a recorded hash nothing tells that they
// are the bytes the program wrote.
bool SameBytes(const std::string& path, const std::optional<std::uint64_t>& hash) {
    return hash && platform::HashOfFile(path) == hash;
}

}  // namespace

std::uint64_t Deletions::FreedBytes(std::uint64_t allocationUnit) const {
    std::uint64_t bytes = 0;
    for (const RecordedSong& file : files)
        bytes += (file.size + allocationUnit - 1) / allocationUnit * allocationUnit;
    return bytes;
}

DeletionResult DeleteChosen(const std::string& folder, const std::vector<RecordedSong>& files) {
    DeletionResult result;
    for (const RecordedSong& file : files) {
        if (!StillThere(folder, file) || !SameBytes(folder + file.name, file.hash)) continue;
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
