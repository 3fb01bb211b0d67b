/*
 * Picks the files of a plan's folder that need a new order after a run, and gives them that order
 * by renaming them out and back. FilesToPutInOrder walks the plan once and pairs each target name
 * with its plan index. PutInOrder takes that list and charges any failure to the index of the file
 * it came with. An empty list means there is nothing to do.
 */
#include "copy/FolderOrder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"
#include "platform/system/TargetFile.h"
#include "platform/system/WorkFolder.h"

namespace trekvoz {

namespace {

// A file found on the card that the record names as the program's own.
bool OwnFileThere(const CardRecord& record, const std::string& path) {
    const platform::PathStatus there = platform::PathResolver().Probe(path);
    return there.kind == platform::EntryKind::File &&
           IsOwnFile(record, platform::NamePart(path), there.size, there.stamp.modified);
}

}  // namespace

std::vector<OrderedFile> FilesToPutInOrder(const CopyPlan& plan,
                                           const std::vector<ItemOutcome>& outcomes,
                                           const CardRecord& record) {
    bool added = false;
    bool there = false;
    std::vector<OrderedFile> files;
    // `outcomes` is read by the same index as the plan's items, so it must hold an entry for each
    // of them.
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        if (item.action == PlanAction::CopiedEarlier) continue;
        const bool copied = outcomes[index] == ItemOutcome::Copied;
        // The card is probed only for files that were already there; a copied file needs no look
        // at the record.
        const bool own =
            outcomes[index] == ItemOutcome::AlreadyThere && OwnFileThere(record, item.targetPath);
        added = added || copied;
        there = there || own;
        if (copied || own)
            files.push_back({std::string(platform::NamePart(item.targetPath)), index});
    }
    // Past this line `there` is true, so `files` has at least one entry and back() below is valid.
    if (!(added || plan.deletedFromFolder) || !there) return {};
    // The playlists and the record go after the songs, so that the songs' entries follow one
    // another.
    const std::size_t last = files.back().item;
    for (const CardPlaylist& playlist : plan.playlists)
        files.push_back({std::string(platform::NamePart(playlist.path)), last});
    files.push_back({std::string(CardRecord::kFileName), last});
    return files;
}

std::optional<OrderFailure> PutInOrder(const std::string& folder,
                                       const std::vector<OrderedFile>& files) {
    const std::string work = platform::TempFolderFor(folder);
    // Names are appended directly to both paths, so each must end in its separator.
    if (files.empty() || work == folder) return std::nullopt;
    std::vector<const OrderedFile*> moved;
    const auto move = [](const std::string& from, const std::string& to) {
        return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    };
    // All files leave before the first one returns: A, B and C go out, then A, B and C come back
    // in turn.
    for (const OrderedFile& file : files) {
        const int error = move(folder + file.name, work + file.name);
        if (error == ENOENT) continue;  // gone meanwhile: nothing to put in place
        if (error != 0) return OrderFailure{file.item, platform::TargetError(error, folder)};
        moved.push_back(&file);
    }
    for (const OrderedFile* file : moved) {
        if (const int error = move(work + file->name, folder + file->name); error != 0)
            return OrderFailure{file->item, platform::TargetError(error, folder)};
    }
    // The added "." makes a path inside the folder, so the folder itself is synced once all
    // renames are done.
    if (platform::CopyResult synced = platform::SyncFolderOf(folder + "."); !synced.ok())
        return OrderFailure{files.back().item, synced.error()};
    return std::nullopt;
}

}  // namespace trekvoz
