#include "copy/run/SongFolderCleanup.h"

#include <unistd.h>

#include <algorithm>
#include <set>

#include "copy/plan/LayoutRecord.h"
#include "copy/record/RecordPair.h"
#include "platform/system/FileSystem.h"
#include "platform/system/FolderListing.h"
#include "platform/system/PathParts.h"
#include "platform/write/TargetFile.h"
#include "platform/write/WorkFolder.h"

namespace trekvoz {

namespace {

// The names in a numbered sub-folder that the program alone puts there besides songs.
std::set<std::string> OwnNames(const CopyPlan& plan) {
    std::set<std::string> names = {std::string(CardRecord::kFileName),
                                   std::string(kSecondRecordName),
                                   std::string(platform::kWorkFolderName)};
    for (const CardPlaylist& playlist : plan.playlists)
        if (playlist.namesAlone) names.insert(std::string(platform::NamePart(playlist.path)));
    return names;
}

bool HoldsFilesOf(const CardRecord& record, const std::string& subfolder) {
    return !FolderRecord(record, subfolder).empty();
}

}  // namespace

std::vector<RecordedFile> CopiedAgainFrom(const CopyPlan& plan,
                                          const std::vector<ItemOutcome>& outcomes,
                                          const CardRecord& before) {
    std::vector<RecordedFile> left;
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        if (item.action != PlanAction::Copy || !item.elsewhere ||
            outcomes[index] != ItemOutcome::Copied)
            continue;
        if (const RecordedFile* old = before.Find(item.elsewhere->name)) left.push_back(*old);
    }
    return left;
}

void RemoveEmptiedSongFolders(const CopyPlan& plan, const CardRecord& record) {
    const std::set<std::string> own = OwnNames(plan);
    bool removed = false;
    for (const std::string& subfolder : SongFoldersIn(plan.folder)) {
        if (std::ranges::find(plan.songFolders, subfolder) != plan.songFolders.end() ||
            HoldsFilesOf(record, subfolder))
            continue;
        const std::string folder = plan.folder + subfolder + "/";
        const std::optional<platform::FolderListing> inside = platform::FolderListing::Read(folder);
        // What the program did not put there keeps the folder, as the user's.
        if (!inside || !inside->exists() ||
            std::ranges::any_of(inside->Names(),
                                [&](const std::string& name) { return !own.contains(name); }))
            continue;
        for (const std::string& name : inside->Names())
            if (name != platform::kWorkFolderName) (void)unlink((folder + name).c_str());
        (void)rmdir(platform::WorkFolderPath(folder).c_str());
        removed = rmdir(folder.c_str()) == 0 || removed;
    }
    if (removed) (void)platform::SyncFolderOf(plan.folder + ".");
}

}  // namespace trekvoz
