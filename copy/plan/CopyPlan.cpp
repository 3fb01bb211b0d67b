#include "copy/plan/CopyPlan.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "copy/plan/CardNames.h"
#include "copy/plan/LayoutRecord.h"
#include "copy/plan/RunSources.h"
#include "copy/plan/SongFolders.h"
#include "copy/record/CardRecord.h"
#include "copy/record/RecordPair.h"
#include "platform/system/PathParts.h"
#include "platform/text/Utf8.h"

namespace trekvoz {

namespace {

// A name as FAT and exFAT compare it: ignoring letter case.
std::string Folded(const std::string& name) {
    return platform::FoldCase(name).value_or(name);
}

// The names taken in the plan's folder and its numbered sub-folders, as one, compared as FAT
// and exFAT compare them: ignoring letter case; so a song keeps its name whichever folder it
// goes into. Each further name gets the first free number, within the names' limit.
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
    static std::string Key(const std::string& name) { return Folded(name); }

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
    const RecordedFile* recorded = record.Find(NameInPlanFolder(item));
    return recorded != nullptr && recorded->size == target.size && recorded->shaped.empty() &&
           recorded->source.size == item.size &&
           SameTime(recorded->source.modified, item.stamp->modified);
}

// Whether the card's record says the file at the target was made from this source as it is
// now, converted at the item's quality or not at all, shaped by the same settings, and the file
// is still the one that making left there.
bool IsRecordedMakingOf(const CardRecord& record, const platform::TargetStatus& target,
                        const PlanItem& item, bool cardKeepsTimes) {
    if (!item.stamp || target.kind != platform::EntryKind::File) return false;
    const std::string name = NameInPlanFolder(item);
    const RecordedFile* recorded = record.Find(name);
    // The source's time is compared exactly: it was read from the same file system.
    return recorded != nullptr && recorded->convertedAt == item.convertAt &&
           recorded->shaped == ShapedBy(item) && recorded->source.size == item.size &&
           platform::SameInstant(recorded->source.modified, item.stamp->modified) &&
           IsOwnFile(record, name, target.size, target.modified, cardKeepsTimes);
}

// Whether the file at the target is what this item would put there, as an earlier run left
// it. A conversion or a song shaped for the player is never the source's copy: only the card's
// record knows it.
bool IsOnCardAlready(const PlanOptions& options, const platform::TargetStatus& target,
                     const PlanItem& item) {
    const bool keepsTimes = options.destination.keepsTimes;
    if (item.convertAt || !ShapedBy(item).empty())
        return options.record != nullptr &&
               IsRecordedMakingOf(*options.record, target, item, keepsTimes);
    if (keepsTimes) return IsCopyOf(target, item);
    return options.record != nullptr && IsRecordedCopyOf(*options.record, target, item);
}

// Whether the record says the file was made from this source as it is now, the way the item
// makes it: copied, or converted at its quality (the source's time then compared exactly), and
// shaped by the same settings.
bool MadeFrom(const RecordedFile& recorded, const PlanItem& item) {
    if (!item.stamp || recorded.convertedAt != item.convertAt ||
        recorded.shaped != ShapedBy(item) || recorded.source.size != item.size)
        return false;
    const timespec& was = recorded.source.modified;
    const timespec& is = item.stamp->modified;
    return item.convertAt ? platform::SameInstant(was, is) : SameTime(was, is);
}

// The record's files by the source each was made from.
using BySource = std::unordered_map<std::string_view, std::vector<const RecordedFile*>>;
BySource RecordedBySource(const CardRecord* record) {
    BySource files;
    if (record == nullptr) return files;
    for (const RecordedFile* file : record->Files()) files[file->source.path].push_back(file);
    return files;
}

// An item as the playlists list it.
ListedFile Listed(const PlanItem& item) {
    return {item.targetName, item.title, item.lengthSeconds, item.folder};
}

// One folder on the card: listed once at most, however many names are looked up in it.
class CardFolder final {
  public:
    // The folder as `listing` saw it (the planning worker's), else as it is now; with
    // `knownAbsent`, not there, without a look.
    CardFolder(const std::string& folder, const platform::FolderListing* listing,
               bool knownAbsent = false)
        : listing_(listing) {
        if (listing_ != nullptr) {
            there_ = listing_->exists();
            found_.diskPath = listing_->diskPath();
        } else if (!knownAbsent) {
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

// The plan's folder and its numbered sub-folders, each looked at when first asked for.
class CardFolders final {
  public:
    explicit CardFolders(const PlanOptions& options)
        : options_(options), top_(options.folder, options.listing) {}

    // The folder `subfolder` of the plan's folder; the plan's folder itself for "".
    CardFolder& In(const std::string& subfolder) {
        if (subfolder.empty()) return top_;
        if (const auto known = below_.find(subfolder); known != below_.end()) return known->second;
        const std::string path = top_.onDisk() + subfolder;
        const auto listed = options_.songFolderListings.find(subfolder);
        const bool listedAlone = options_.listing != nullptr;
        const platform::FolderListing* listing =
            listed != options_.songFolderListings.end() ? listed->second : nullptr;
        return below_.try_emplace(subfolder, path, listing, listedAlone && listing == nullptr)
            .first->second;
    }

  private:
    const PlanOptions& options_;
    CardFolder top_;
    std::map<std::string, CardFolder, std::less<>> below_;
};

// The songs the plan places: each listed file once.
std::size_t SongsOf(const RunSources& sources) {
    std::set<platform::FileId> files;
    std::size_t songs = 0;
    for (const SourceEntry& source : sources.passing) {
        if (!source.entry.Found()) continue;
        if (source.file.kind == platform::EntryKind::File &&
            !files.insert(source.file.stamp.id()).second)
            continue;
        ++songs;
    }
    return songs;
}

// Whether a file the run reads holds the name.
bool IsSource(const platform::TargetStatus& status, const platform::FileIds& sources) {
    return status.kind == platform::EntryKind::File && sources.contains(status.id);
}

// What of the run's sources holds a playlist's place, if any.
SourceInPlace SourceAt(const platform::TargetStatus& there, const CopyPlan& plan,
                       const RunSources& sources) {
    if (!IsSource(there, plan.sources)) return SourceInPlace::None;
    return sources.playlist == there.id ? SourceInPlace::Playlist : SourceInPlace::Song;
}

// Where the card's record has the item's file in another folder of the plan's, still the
// program's own and no file the run reads.
std::optional<FileElsewhere> FindElsewhere(const PlanOptions& options, const BySource& recorded,
                                           CardFolders& folders, const PlanItem& item,
                                           const platform::FileIds& sources) {
    const auto made = recorded.find(item.source);
    if (made == recorded.end()) return std::nullopt;
    const std::string here = Folded(NameInPlanFolder(item));
    const std::string ownName = Folded(std::string(platform::NamePart(item.targetPath)));
    const std::string_view playlist = platform::NamePart(options.playlistFile);
    for (const RecordedFile* file : made->second) {
        const auto [folder, name] = SplitLayoutName(file->name);
        // Only the folder changes: a file another playlist lists, or one under another name,
        // stays where it is for what lists it there.
        const bool servesOthers = std::ranges::any_of(
            file->playlists, [&](const std::string& other) { return other != playlist; });
        if ((!folder.empty() && !IsSongFolderName(folder)) || !MadeFrom(*file, item) ||
            Folded(file->name) == here || Folded(std::string(name)) != ownName || servesOthers)
            continue;
        const platform::TargetStatus status = folders.In(std::string(folder)).At(name);
        if (status.kind == platform::EntryKind::File && !IsSource(status, sources) &&
            IsOwnFile(*options.record, file->name, status.size, status.modified,
                      options.destination.keepsTimes))
            return FileElsewhere{file->name, status.diskPath};
    }
    return std::nullopt;
}

// The names of the run's own files taken before any song's: the record's and the playlists'.
// Where a source holds one, that file is not written.
void PlaceOwnFiles(CopyPlan& plan, const PlanOptions& options, const RunSources& sources,
                   CardFolders& folders, NameTaker& names) {
    CardFolder& folder = folders.In({});
    for (const std::string_view record : {CardRecord::kFileName, kSecondRecordName}) {
        names.Reserve(std::string(record));
        plan.recordIsSource = plan.recordIsSource || IsSource(folder.At(record), plan.sources);
    }
    for (CardPlaylist playlist : options.playlists) {
        playlist.name = CardSafeName(Spelt(playlist.name, options.naming));
        playlist.path = plan.folder + playlist.name;
        names.Reserve(playlist.name);
        playlist.sourceInPlace = SourceAt(folder.At(playlist.name), plan, sources);
        plan.playlists.push_back(std::move(playlist));
    }
}

// The files of `folder` among `files`.
std::vector<ListedFile> FilesIn(const std::vector<ListedFile>& files, const std::string& folder) {
    std::vector<ListedFile> in;
    for (const ListedFile& file : files)
        if (file.folder == folder) in.push_back(file);
    return in;
}

// With numbered sub-folders, a playlist that lists names alone goes into each of them, of
// that folder's songs, in place of the one in the plan's folder.
void PlaceInSongFolders(CopyPlan& plan, const RunSources& sources, CardFolders& folders) {
    if (plan.songFolders.empty()) return;
    std::vector<CardPlaylist> placed;
    for (CardPlaylist& playlist : plan.playlists) {
        if (!playlist.namesAlone) {
            placed.push_back(std::move(playlist));
            continue;
        }
        for (const std::string& subfolder : plan.songFolders) {
            CardPlaylist own = playlist;
            own.path = plan.folder + subfolder + "/" + own.name;
            own.content = [content = playlist.content, subfolder](const auto& files) {
                return content(FilesIn(files, subfolder));
            };
            own.sourceInPlace = SourceAt(folders.In(subfolder).At(own.name), plan, sources);
            placed.push_back(std::move(own));
        }
    }
    plan.playlists = std::move(placed);
}

}  // namespace

CopyPlan MakeCopyPlan(TrackList& tracks, const PlanOptions& options) {
    CopyPlan plan;
    plan.folder = options.folder;
    plan.destination = options.destination;
    RunSources sources = FindRunSources(tracks, options.playlistFile, options.onlyMp3);
    plan.sources = std::move(sources.files);
    CardFolders folders(options);
    NameTaker names(options.naming.translit, options.naming.limit);
    PlaceOwnFiles(plan, options, sources, folders, names);
    const SongFolders split = SplitIntoFolders(SongsOf(sources), options.songsPerFolder);
    plan.songFolders = split.names;
    std::size_t song = 0;
    const BySource recorded = RecordedBySource(options.record);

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
                item.folder = copying.folder;
                item.targetPath = copying.targetPath;
                plan.items.push_back(std::move(item));
                continue;
            }
        }
        item.folder = split.FolderOf(song++);
        CardFolder& folder = folders.In(item.folder);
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
        if (options.shaping) ShapeItem(*options.shaping, item, name);
        if (const auto& largest = options.destination.largestFile)
            item.tooLarge = CardBytes(item) > *largest;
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
        else if (target.kind == platform::EntryKind::Missing)
            item.elsewhere = FindElsewhere(options, recorded, folders, item, plan.sources);
        // A card that can't rename has it copied again.
        if (item.elsewhere && options.destination.canRename) item.action = PlanAction::Move;
        plan.items.push_back(std::move(item));
    }
    PlaceInSongFolders(plan, sources, folders);
    return plan;
}

std::string NameInPlanFolder(const PlanItem& item) {
    const std::string_view name = platform::NamePart(item.targetPath);
    return item.folder.empty() ? std::string(name) : item.folder + "/" + std::string(name);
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
        const std::uint64_t bytes = CardBytes(item);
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
