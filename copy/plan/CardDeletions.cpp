#include "copy/plan/CardDeletions.h"

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <set>

#include "copy/record/FileAgainstRecord.h"
#include "platform/system/PathParts.h"
#include "platform/text/Utf8.h"
#include "platform/write/TargetFile.h"

namespace trekvoz {

namespace {

std::string Folded(const std::string& name) {
    return platform::FoldCase(name).value_or(name);
}

// Still on the card as the record has it: a file of the record's size.
bool StillThere(const std::string& folder, const RecordedFile& song) {
    return CompareWithRecord(folder + song.name, song.size, song.hash, false) ==
           AgainstRecord::SameSize;
}

}  // namespace

std::uint64_t Deletions::FreedBytes(std::uint64_t allocationUnit) const {
    std::uint64_t bytes = 0;
    for (const RecordedFile& file : files)
        bytes += (file.size + allocationUnit - 1) / allocationUnit * allocationUnit;
    return bytes;
}

DeletionResult DeleteChosen(const std::string& folder, const std::vector<RecordedFile>& files,
                            const std::stop_token& stop) {
    DeletionResult result;
    for (const RecordedFile& file : files) {
        if (stop.stop_requested()) {
            result.stopped = true;
            break;
        }
        // Without a recorded hash, or with bytes unreadable, nothing tells that they are the
        // bytes the program wrote: the file stays.
        const AgainstRecord now = CompareWithRecord(folder + file.name, file.size, file.hash);
        if (now == AgainstRecord::OtherSize || now == AgainstRecord::OtherBytes)
            result.changed.push_back(file.name);
        if (now != AgainstRecord::Same) continue;
        if (unlink((folder + file.name).c_str()) != 0) {
            result.failure = platform::TargetError(errno, folder);
            return result;
        }
        result.deleted.push_back(file.name);
    }
    // Each folder a file went from: the numbered sub-folders' too.
    std::set<std::string> folders;
    for (const std::string& name : result.deleted)
        folders.insert(folder + std::string(platform::PathPart(name)) + ".");
    for (const std::string& from : folders)
        if (platform::CopyResult synced = platform::SyncFolderOf(from); !synced.ok()) {
            result.failure = synced.error();
            break;
        }
    return result;
}

Deletions ChooseDeletions(const std::vector<const RecordedFile*>& recorded, const CopyPlan& plan,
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
    for (const PlanItem& item : plan.items) planned.insert(Folded(NameInPlanFolder(item)));
    for (const CardPlaylist& written : plan.playlists)
        planned.insert(Folded(written.path.substr(plan.folder.size())));
    for (const RecordedFile* file : recorded) {
        const RecordedFile& song = *file;
        if (std::ranges::find(song.playlists, playlist) == song.playlists.end()) continue;
        if (planned.contains(Folded(song.name)) || listed.contains(song.source.path)) continue;
        // A file the run reads stays, whatever the record says of it.
        if (!StillThere(plan.folder, song) || IsSourceOfRun(plan, plan.folder + song.name))
            continue;
        // A file with no hash on record (an older record) can't be told unchanged: it stays.
        if (song.playlists.size() == 1 && !song.hash) continue;
        (song.playlists.size() == 1 ? deletions.files : deletions.otherPlaylists).push_back(song);
    }
    return deletions;
}

}  // namespace trekvoz
