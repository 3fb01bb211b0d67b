#include "copy/run/RunRecord.h"

#include <algorithm>

#include "platform/system/FileSystem.h"
#include "platform/system/PathParts.h"

namespace trekvoz {

namespace {

void AddPlaylist(RecordedFile& file, const std::string& playlist) {
    if (!playlist.empty() && std::ranges::find(file.playlists, playlist) == file.playlists.end())
        file.playlists.push_back(playlist);
}

}  // namespace

CardRecord RecordAfterRun(
    const CardRecord& before, const CopyPlan& plan, const std::vector<ItemOutcome>& outcomes,
    const std::vector<std::optional<std::uint64_t>>& hashes, const std::string& playlist,
    const std::vector<std::pair<std::size_t, media::KeptLoudness>>& levelled) {
    std::vector<std::optional<media::loudness::Loudness>> loudness(plan.items.size());
    for (const auto& [index, kept] : levelled) loudness.at(index) = kept.loudness;
    platform::PathResolver card;
    CardRecord after;
    for (const RecordedFile* file : before.Files()) {
        const platform::PathStatus there = card.Probe(plan.folder + file->name);
        if (there.kind == platform::EntryKind::File &&
            IsOwnFile(before, file->name, there.size, there.stamp.modified,
                      plan.destination.keepsTimes))
            after.Put(*file);
    }
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        const std::string name = NameInPlanFolder(item);
        if (item.action == PlanAction::Copy && outcomes[index] == ItemOutcome::Copied &&
            item.stamp) {
            const platform::PathStatus there = card.Probe(item.targetPath);
            if (there.kind != platform::EntryKind::File) continue;
            RecordedFile file{name,
                              there.size,
                              there.stamp.modified,
                              hashes[index],
                              {},
                              {item.source, item.size, item.stamp->modified},
                              item.convertAt,
                              ShapedBy(item),
                              loudness[index]};
            // The same bytes as before still serve the playlists they served.
            if (const RecordedFile* old = before.Find(name);
                old && file.hash && old->hash == file.hash)
                file.playlists = old->playlists;
            AddPlaylist(file, playlist);
            after.Put(std::move(file));
        } else if (const RecordedFile* old =
                       item.elsewhere ? before.Find(item.elsewhere->name) : nullptr;
                   item.action == PlanAction::Move && old != nullptr &&
                   outcomes[index] == ItemOutcome::Copied) {
            const platform::PathStatus there = card.Probe(item.targetPath);
            if (there.kind != platform::EntryKind::File) continue;
            RecordedFile moved = *old;
            moved.name = name;
            moved.stored = there.stamp.modified;
            AddPlaylist(moved, playlist);
            after.Put(std::move(moved));
        } else if (const RecordedFile* kept = after.Find(name);
                   kept && outcomes[index] != ItemOutcome::Failed &&
                   outcomes[index] != ItemOutcome::NotReached) {
            RecordedFile found = *kept;
            AddPlaylist(found, playlist);
            after.Put(std::move(found));
        }
    }
    return after;
}

}  // namespace trekvoz
