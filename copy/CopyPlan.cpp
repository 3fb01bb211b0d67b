#include "copy/CopyPlan.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "copy/CardNames.h"
#include "copy/CardRecord.h"
#include "copy/RecordPair.h"
#include "copy/RunSources.h"
#include "platform/system/PathParts.h"
#include "platform/system/Utf8.h"

namespace trekvoz {

namespace {

// The names taken in one folder, compared as FAT and exFAT compare them: ignoring letter
// case. Each further name gets the first free number, within the names' limit.
class NameTaker final {
  public:
    explicit NameTaker(bool translit, NameLimit limit = 0) : translit_(translit), limit_(limit) {}

    void Reserve(const std::string& name) { taken_.insert(Key(name)); }

    // `name`, or its first numbered form that is free and `usable`; taken from then on. A name
    // that is not usable stays free for another.
    template <typename Usable>
    std::string Take(const std::string& name, Usable&& usable) {
        const std::string key = Key(name);
        if (!taken_.contains(key) && usable(name)) {
            taken_.insert(key);
            return name;
        }
        // Numbers already tried for this name are skipped, so many equal names cost no more
        // than one look-up each.
        int& number = nextNumber_.try_emplace(key, 2).first->second;
        for (;;) {
            std::string numbered = NumberedName(name, number++, translit_, limit_);
            if (taken_.contains(Key(numbered)) || !usable(numbered)) continue;
            taken_.insert(Key(numbered));
            return numbered;
        }
    }

  private:
    static std::string Key(const std::string& name) {
        return platform::FoldCase(name).value_or(name);
    }

    bool translit_;
    NameLimit limit_;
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

// The plan's folder on the card: listed once at most, however many names are looked up in it.
class CardFolder final {
  public:
    // The folder as `listing` saw it (the planning worker's), else as it is now.
    CardFolder(const std::string& folder, const platform::FolderListing* listing)
        : listing_(listing) {
        if (listing_ != nullptr) {
            there_ = listing_->exists();
            found_.diskPath = listing_->diskPath();
        } else {
            found_ = resolver_.Probe(folder);
            there_ = found_.kind == platform::EntryKind::Directory;
        }
        // A folder not made yet holds nothing to replace.
        onDisk_ = there_ ? found_.diskPath : folder;
        if (onDisk_.back() != '/') onDisk_ += '/';
    }

    // What holds `name` there, if anything.
    platform::TargetStatus At(std::string_view name) {
        if (!there_) return {};
        if (listing_ != nullptr) return listing_->Find(name);
        return resolver_.FindInFolder(found_.diskPath, name);
    }
    // The folder as spelt on disk, ending in "/".
    const std::string& onDisk() const { return onDisk_; }

  private:
    const platform::FolderListing* listing_;
    platform::PathResolver resolver_;
    platform::PathStatus found_;
    bool there_ = false;
    std::string onDisk_;
};

// Whether a file the run reads holds the name.
bool IsSource(const platform::TargetStatus& status, const platform::FileIds& sources) {
    return status.kind == platform::EntryKind::File && sources.contains(status.id);
}

// The names of the run's own files taken before any song's: the record's and the playlists'.
// Where a source holds one, that file is not written.
void PlaceOwnFiles(CopyPlan& plan, const PlanOptions& options, const RunSources& sources,
                   CardFolder& folder, NameTaker& names) {
    for (const std::string_view record : {CardRecord::kFileName, kSecondRecordName}) {
        names.Reserve(std::string(record));
        plan.recordIsSource = plan.recordIsSource || IsSource(folder.At(record), plan.sources);
    }
    for (CardPlaylist playlist : options.playlists) {
        playlist.name = CardSafeName(Spelt(playlist.name, options.naming));
        playlist.path = plan.folder + playlist.name;
        names.Reserve(playlist.name);
        if (const platform::TargetStatus there = folder.At(playlist.name);
            IsSource(there, plan.sources))
            playlist.sourceInPlace =
                sources.playlist == there.id ? SourceInPlace::Playlist : SourceInPlace::Song;
        plan.playlists.push_back(std::move(playlist));
    }
}

}  // namespace

CopyPlan MakeCopyPlan(TrackList& tracks, const PlanOptions& options) {
    CopyPlan plan;
    plan.folder = options.folder;
    plan.destination = options.destination;
    RunSources sources = FindRunSources(tracks, options.playlistFile, options.onlyMp3);
    plan.sources = std::move(sources.files);
    CardFolder folder(plan.folder, options.listing);
    NameTaker names(options.naming.translit, options.naming.limit);
    PlaceOwnFiles(plan, options, sources, folder, names);

    std::map<platform::FileId, std::size_t> firstOfFile;
    for (const SourceEntry& source : sources.passing) {
        const TrackEntry& entry = source.entry;
        if (!entry.Found()) {
            plan.missing.push_back(entry.name);
            continue;
        }
        const platform::PathStatus& found = source.file;
        PlanItem item;
        item.source = entry.source;
        item.title = entry.details->title;
        item.lengthSeconds = entry.details->lengthSeconds;
        if (found.kind == platform::EntryKind::File) {
            item.size = found.size;
            item.stamp = found.stamp;
            const auto [first, fresh] =
                firstOfFile.try_emplace(found.stamp.id(), plan.items.size());
            if (!fresh) {
                const PlanItem& copying = plan.items[first->second];
                item.action = PlanAction::CopiedEarlier;
                item.copiedBy = first->second;
                item.targetName = copying.targetName;
                item.targetPath = copying.targetPath;
                plan.items.push_back(std::move(item));
                continue;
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
        // A name whose file is another of the run's sources is not this item's to write over.
        // `target` ends as what holds the name taken: the last one looked at.
        platform::TargetStatus target;
        const NamingOptions& naming = options.naming;
        item.targetName = names.Take(
            CardSafeName(Spelt(TargetName(name, options.prefix, naming), naming), naming.limit),
            [&](const std::string& candidate) {
                target = folder.At(candidate);
                return !IsSource(target, plan.sources) ||
                       (item.stamp && target.id == item.stamp->id());
            });
        item.targetPath = folder.onDisk() + item.targetName;
        if (!target.diskPath.empty()) item.targetPath = target.diskPath;
        item.targetIsSource = IsSource(target, plan.sources);  // then it is the item's own source
        if (item.targetIsSource || IsOnCardAlready(options, target, item))
            item.action = PlanAction::AlreadyOnCard;
        plan.items.push_back(std::move(item));
    }
    return plan;
}

bool IsSourceOfRun(const CopyPlan& plan, const std::string& path) {
    const std::optional<platform::FileId> id = platform::FileIdAt(path);
    return id && plan.sources.contains(*id);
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
