#include "copy/run/FolderOrder.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"
#include "platform/write/NoReplaceRename.h"
#include "platform/write/TargetFile.h"
#include "platform/write/WorkFolder.h"

namespace trekvoz {

namespace {

// The item's file found on the card, and named by the record as the program's own.
bool OwnFileThere(const CardRecord& record, const PlanItem& item) {
    const platform::PathStatus there = platform::PathResolver().Probe(item.targetPath);
    return there.kind == platform::EntryKind::File &&
           IsOwnFile(record, NameInPlanFolder(item), there.size, there.stamp.modified);
}

}  // namespace

std::vector<OrderedFile> FilesToPutInOrder(const CopyPlan& plan,
                                           const std::vector<ItemOutcome>& outcomes,
                                           const CardRecord& record,
                                           const std::string& songFolder) {
    // A source that is its own target stays where it is, as everything the run reads does.
    const auto placed = [&plan, &songFolder](std::size_t index) {
        const PlanItem& item = plan.items[index];
        return item.action != PlanAction::CopiedEarlier && !item.targetIsSource &&
               item.folder == songFolder;
    };
    // Holes a deletion left change no one's place: only a name added may have taken one. A
    // run that added nothing looks at no file on the card.
    bool added = false;
    for (std::size_t index = 0; index < plan.items.size() && !added; ++index)
        added = placed(index) && outcomes[index] == ItemOutcome::Copied;
    if (!added) return {};
    bool there = false;
    std::vector<OrderedFile> files;
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        if (!placed(index)) continue;
        const PlanItem& item = plan.items[index];
        const bool copied = outcomes[index] == ItemOutcome::Copied;
        // A moved file may have come in after files copied later in plan order.
        const bool own =
            (outcomes[index] == ItemOutcome::AlreadyThere && OwnFileThere(record, item)) ||
            (copied && item.action == PlanAction::Move);
        there = there || own;
        if (copied || own)
            files.push_back({std::string(platform::NamePart(item.targetPath)), index});
    }
    if (!there) return {};
    // The playlists and the record go after the songs, so that the songs' entries follow one
    // another.
    const std::size_t last = files.back().item;
    const std::string folder = songFolder.empty() ? plan.folder : plan.folder + songFolder + "/";
    for (const CardPlaylist& playlist : plan.playlists)
        if (playlist.sourceInPlace == SourceInPlace::None &&
            platform::PathPart(playlist.path) == folder)
            files.push_back({std::string(platform::NamePart(playlist.path)), last});
    if (!songFolder.empty() || !plan.recordIsSource)
        files.push_back({std::string(CardRecord::kFileName), last});
    return files;
}

std::optional<OrderFailure> PutInOrder(const std::string& folder,
                                       const std::vector<OrderedFile>& files,
                                       platform::DestinationTraits& destination) {
    const std::string work = platform::TempFolderFor(folder);
    if (files.empty() || work == folder) return std::nullopt;
    std::vector<const OrderedFile*> moved;
    const auto move = [&destination](const std::string& from, const std::string& to) {
        return platform::RenameWithoutReplacing(from, to, destination);
    };
    for (const OrderedFile& file : files) {
        const int error = move(folder + file.name, work + file.name);
        // Gone meanwhile: nothing to put in place. Its name taken in the work folder by what a
        // cut-off run left there: that stays, and so does this file, where it is.
        if (error == ENOENT || error == EEXIST) continue;
        if (error != 0) return OrderFailure{file.item, platform::TargetError(error, folder)};
        moved.push_back(&file);
    }
    for (const OrderedFile* file : moved) {
        const int error = move(work + file->name, folder + file->name);
        // Its name taken meanwhile: what has it stays, and this file in the work folder, for
        // the next run's start to put back.
        if (error == EEXIST) continue;
        if (error != 0) return OrderFailure{file->item, platform::TargetError(error, folder)};
    }
    if (platform::CopyResult synced = platform::SyncFolderOf(folder + "."); !synced.ok())
        return OrderFailure{files.back().item, synced.error()};
    return std::nullopt;
}

}  // namespace trekvoz
