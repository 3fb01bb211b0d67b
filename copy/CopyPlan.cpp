#include "copy/CopyPlan.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "copy/CardNames.h"
#include "copy/CardRecord.h"
#include "copy/RecordPair.h"
#include "platform/system/PathParts.h"
#include "platform/system/Utf8.h"

namespace trekvoz {

namespace {

// The names taken in one folder, compared as FAT and exFAT compare them: ignoring letter
// case. Each further name gets the first free number.
class NameTaker final {
  public:
    explicit NameTaker(bool translit) : translit_(translit) {}

    void Reserve(const std::string& name) { taken_.insert(Key(name)); }

    // `name`, or its first numbered form that is free; taken from then on.
    std::string Take(const std::string& name) {
        const std::string key = Key(name);
        if (taken_.insert(key).second) return name;
        // Numbers already tried for this name are skipped, so many equal names cost no more
        // than one look-up each.
        int& number = nextNumber_.try_emplace(key, 2).first->second;
        for (;;) {
            std::string numbered = NumberedName(name, number++, translit_);
            if (taken_.insert(Key(numbered)).second) return numbered;
        }
    }

  private:
    static std::string Key(const std::string& name) {
        return platform::FoldCase(name).value_or(name);
    }

    bool translit_;
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, int> nextNumber_;
};

bool SameTime(const timespec& a, const timespec& b) {
    // Seconds first: a clock years off would overflow nanoseconds.
    const std::int64_t seconds = static_cast<std::int64_t>(a.tv_sec) - b.tv_sec;
    if (seconds > 3 || seconds < -3) return false;
    const std::int64_t apart = seconds * 1'000'000'000 + (a.tv_nsec - b.tv_nsec);
    return apart <= kTimeToleranceNs && apart >= -kTimeToleranceNs;
}

// Whether the file at the target is the source's copy, as an earlier run left it.
bool IsCopyOf(const platform::TargetStatus& target, const PlanItem& item) {
    if (!item.stamp || target.kind != platform::EntryKind::File || target.size != item.size)
        return false;
    return SameTime(target.modified, item.stamp->modified);
}

// On a destination that keeps no times (a phone stores the upload's): whether the card's
// record says the file at the target was copied from this source as it is now, and the file
// still has the recorded size.
bool IsRecordedCopyOf(const CardRecord& record, const platform::TargetStatus& target,
                      const PlanItem& item) {
    if (!item.stamp || target.kind != platform::EntryKind::File) return false;
    const RecordedFile* recorded = record.Find(platform::NamePart(item.targetPath));
    return recorded != nullptr && recorded->size == target.size &&
           recorded->source.size == item.size &&
           SameTime(recorded->source.modified, item.stamp->modified);
}

// Whether the card's record says the file at the target was converted from this source as it
// is now, at the item's quality, and the file is still the one that conversion left there.
bool IsRecordedConversionOf(const CardRecord& record, const platform::TargetStatus& target,
                            const PlanItem& item, bool cardKeepsTimes) {
    if (!item.stamp || target.kind != platform::EntryKind::File) return false;
    const std::string_view name = platform::NamePart(item.targetPath);
    const RecordedFile* recorded = record.Find(name);
    // The source's time is compared exactly: it was read from the same file system.
    return recorded != nullptr && recorded->convertedAt == item.convertAt &&
           recorded->source.size == item.size &&
           recorded->source.modified.tv_sec == item.stamp->modified.tv_sec &&
           recorded->source.modified.tv_nsec == item.stamp->modified.tv_nsec &&
           IsOwnFile(record, name, target.size, target.modified, cardKeepsTimes);
}

// Whether the file at the target is what this item would put there, as an earlier run left
// it. A conversion is never the source's copy: only the card's record knows it.
bool IsOnCardAlready(const PlanOptions& options, const platform::TargetStatus& target,
                     const PlanItem& item) {
    const bool keepsTimes = options.destination.keepsTimes;
    if (item.convertAt)
        return options.record != nullptr &&
               IsRecordedConversionOf(*options.record, target, item, keepsTimes);
    if (keepsTimes) return IsCopyOf(target, item);
    return options.record != nullptr && IsRecordedCopyOf(*options.record, target, item);
}

// An item as the playlists list it.
ListedFile Listed(const PlanItem& item) {
    return {item.targetName, item.title, item.lengthSeconds};
}

}  // namespace

CopyPlan MakeCopyPlan(TrackList& tracks, const PlanOptions& options) {
    CopyPlan plan;
    plan.folder = options.folder;
    plan.destination = options.destination;
    NameTaker names(options.naming.translit);
    names.Reserve(std::string(CardRecord::kFileName));
    names.Reserve(std::string(kSecondRecordName));
    for (CardPlaylist playlist : options.playlists) {
        playlist.name = CardSafeName(playlist.name);
        playlist.path = plan.folder + playlist.name;
        names.Reserve(playlist.name);
        plan.playlists.push_back(std::move(playlist));
    }

    // One resolver for each side: a folder is listed once at most, however many items.
    platform::PathResolver sources;
    platform::PathResolver targets;
    const platform::PathStatus folder = targets.Probe(plan.folder);
    // A folder not made yet holds nothing to replace.
    const bool folderThere = folder.kind == platform::EntryKind::Directory;
    std::string folderOnDisk = folderThere ? folder.diskPath : plan.folder;
    if (folderOnDisk.back() != '/') folderOnDisk += '/';
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> firstOfFile;
    tracks.ForEachEntry([&](const TrackEntry& entry) {
        // What a run copies and its playlists list: found files that pass the mp3 filter.
        if (!PassesMp3Filter(entry.name, options.onlyMp3)) return;
        if (!entry.Found()) {
            plan.missing.push_back(entry.name);
            return;
        }
        PlanItem item;
        item.source = entry.source;
        item.title = entry.details->title;
        item.lengthSeconds = entry.details->lengthSeconds;
        const platform::PathStatus found = sources.Probe(entry.source);
        if (found.kind == platform::EntryKind::File) {
            item.size = found.size;
            item.stamp = found.stamp;
            const auto [first, fresh] = firstOfFile.try_emplace(
                std::pair(found.stamp.device, found.stamp.inode), plan.items.size());
            if (!fresh) {
                const PlanItem& copying = plan.items[first->second];
                item.action = PlanAction::CopiedEarlier;
                item.copiedBy = first->second;
                item.targetName = copying.targetName;
                item.targetPath = copying.targetPath;
                plan.items.push_back(std::move(item));
                return;
            }
        }
        std::string name = entry.name;
        if (options.conversion) {
            const Conversion& conversion = *options.conversion;
            SongDecision decision =
                DecideSong(entry.name, item.size, conversion.look(entry.source), conversion.kbps);
            if (decision.convert) item.convertAt = conversion.kbps;
            item.estimate = decision.bytes;
            item.lookPending = decision.pending;
            name = std::move(decision.name);
        }
        if (const auto& largest = options.destination.largestFile)
            item.tooLarge = (item.convertAt ? item.estimate : item.size) > *largest;
        item.targetName =
            names.Take(CardSafeName(TargetName(name, options.prefix, options.naming)));
        item.targetPath = folderOnDisk + item.targetName;
        if (folderThere) {
            const platform::TargetStatus there =
                targets.FindInFolder(folder.diskPath, item.targetName);
            if (!there.diskPath.empty()) item.targetPath = there.diskPath;
            if (IsOnCardAlready(options, there, item)) item.action = PlanAction::AlreadyOnCard;
        }
        plan.items.push_back(std::move(item));
    });
    return plan;
}

PlanTotals ToCopy(const CopyPlan& plan, std::uint64_t allocationUnit) {
    PlanTotals totals;
    for (const PlanItem& item : plan.items) {
        if (item.action != PlanAction::Copy) continue;
        ++totals.files;
        if (item.lookPending) ++totals.pending;
        if (item.tooLarge) continue;
        const std::uint64_t bytes = item.convertAt ? item.estimate : item.size;
        totals.bytes += (bytes + allocationUnit - 1) / allocationUnit * allocationUnit;
    }
    return totals;
}

std::vector<ListedFile> PlannedFiles(const CopyPlan& plan) {
    std::vector<ListedFile> files;
    files.reserve(plan.items.size());
    for (const PlanItem& item : plan.items) files.push_back(Listed(item));
    return files;
}

std::vector<ListedFile> FilesOnCard(const CopyPlan& plan,
                                    const std::vector<ItemOutcome>& outcomes) {
    platform::PathResolver card;
    std::vector<ListedFile> files;
    for (std::size_t index = 0; index < plan.items.size(); ++index) {
        const PlanItem& item = plan.items[index];
        const std::size_t copying =
            item.action == PlanAction::CopiedEarlier ? item.copiedBy : index;
        const ItemOutcome outcome = outcomes[copying];
        const bool onCard =
            outcome == ItemOutcome::Copied || outcome == ItemOutcome::AlreadyThere ||
            card.Probe(plan.items[copying].targetPath).kind == platform::EntryKind::File;
        if (onCard) files.push_back(Listed(item));
    }
    return files;
}

}  // namespace trekvoz
