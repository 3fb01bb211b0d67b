#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "copy/plan/CardPlaylist.h"
#include "copy/plan/ItemOutcome.h"
#include "copy/plan/Naming.h"
#include "copy/plan/SongConversion.h"
#include "copy/plan/SongShaping.h"
#include "copy/record/CardRecord.h"
#include "core/TrackList.h"
#include "platform/system/FileSystem.h"
#include "platform/system/FolderListing.h"
#include "platform/write/DestinationTraits.h"

namespace trekvoz {

// What a run does with one item of its plan.
enum class PlanAction {
    Copy,           // copy the source to the target, replacing a different file there
    AlreadyOnCard,  // the target is the source's copy already: same size, same time
    CopiedEarlier,  // the same file as an earlier item: listed again, copied once
    Move,           // its file is on the card in another folder of the plan's: renamed here
};

// An item's file as an earlier run left it, under the same name, in another folder of the
// plan's (a numbered sub-folder, or the folder itself), for this playlist alone: the songs a
// folder holds have changed.
struct FileElsewhere {
    std::string name;  // in the plan's folder and its record: "01/Song.mp3"
    std::string path;  // spelt as on disk
};

// How far apart a copy's modification time may be from its source's: FAT stores times in
// steps of 2 s.
inline constexpr std::int64_t kTimeToleranceNs = 2'000'000'000;

// One listed entry of the track list, as the run will treat it.
struct PlanItem {
    std::string source;      // as listed
    std::uint64_t size = 0;  // bytes when the plan was made; 0 when the source is gone
    // Which file the source is, and its modification time; nothing when it is gone.
    std::optional<platform::FileStamp> stamp;
    std::string targetName;  // card-safe and told apart from the others: what playlists list
    // The numbered sub-folder of the plan's folder that holds it ("01"); empty for the folder
    // itself.
    std::string folder;
    std::string targetPath;  // in its folder, spelt as on disk where a file is there
    // What the source playlist said of the entry, for the playlists that list it.
    std::string title;
    std::optional<std::int64_t> lengthSeconds;
    PlanAction action = PlanAction::Copy;
    std::size_t copiedBy = 0;      // CopiedEarlier: the index of the item that copies the file
    std::optional<int> convertAt;  // kbit/s: the source becomes an MP3 on the way
    // A conversion's bytes on the card, as estimated; a tagged song's, exact.
    std::uint64_t estimate = 0;
    // How the song is made for the player, where its settings shape anything.
    Shaping::Decision shaping;
    bool lookPending = false;  // with conversion on, the source is not looked at yet
    // More bytes than one file may hold on the destination: it fails before it is converted
    // or written, and counts no bytes.
    bool tooLarge = false;
    // The file at the target is the source itself (AlreadyOnCard): it is left as it is, also
    // where the run would have converted it.
    bool targetIsSource = false;
    // Move: where the file is moved from. Copy: where the card can't rename, the file copied
    // again, which is then deleted there.
    std::optional<FileElsewhere> elsewhere = std::nullopt;
};

// The item's name in the plan's folder, and in the folder's record: "01/Song.mp3" in a
// numbered sub-folder.
std::string NameInPlanFolder(const PlanItem& item);

// Whether the run converts the item: it is copied, as an MP3 made on the way.
inline bool Converts(const PlanItem& item) {
    return item.action == PlanAction::Copy && item.convertAt && !item.tooLarge;
}

// Whether the item is a new tag around its source's audio (levelled, perhaps).
inline bool Tags(const PlanItem& item) {
    return item.shaping && item.shaping->making == media::SongMaking::Tagged;
}

// Whether the item is converted with its tags made for the player (levelled, perhaps).
inline bool ConvertsShaped(const PlanItem& item) {
    return item.shaping && item.shaping->making == media::SongMaking::Converted;
}

// Whether the run writes bytes made for the player, not a file as it is.
inline bool MadeForThePlayer(const PlanItem& item) {
    return Tags(item) || ConvertsShaped(item);
}

// The fingerprint of the settings that shape the item's bytes; empty for one made as before.
inline const std::string& ShapedBy(const PlanItem& item) {
    static const std::string kNone;
    return item.shaping ? item.shaping->fingerprint : kNone;
}

// The bytes the item puts on the card: its source's, or what is made of it.
inline std::uint64_t CardBytes(const PlanItem& item) {
    return item.convertAt || Tags(item) ? item.estimate : item.size;
}

// Numbered sub-folders of a folder by name, each as listed.
using SongFolderListings = std::map<std::string, const platform::FolderListing*, std::less<>>;

struct PlanOptions {
    std::string folder;        // where the files go; ends in "/"
    std::string playlistFile;  // the list was read from it; empty: from none
    std::string prefix;        // NamePrefix
    NamingOptions naming;
    bool onlyMp3 = false;
    std::vector<CardPlaylist> playlists;   // named, not yet placed
    std::optional<Conversion> conversion;  // what the player can't play becomes an MP3
    std::optional<Shaping> shaping;        // the songs made for the player
    platform::DestinationTraits destination;
    // The folder's record: it tells which files on the card were converted from which
    // sources, and, where the destination keeps no times, which are copies of which. Nothing:
    // none is known.
    const CardRecord* record = nullptr;
    // The folder as listed before (by the planning worker): its targets are found there, and
    // the card is not asked. Nothing: the folder is looked at now.
    const platform::FolderListing* listing = nullptr;
    // With `listing`: the numbered sub-folders there, as listed with it; one not among them is
    // not there.
    SongFolderListings songFolderListings;
    // The most songs a numbered sub-folder holds (SongFolders); 0: all in the folder itself.
    std::size_t songsPerFolder = 0;
};

// Everything one run writes, decided before its first write: made once per run, and cheap to
// make again (a look-up per source, one listing of the folder, a look-up per target that is
// there).
struct CopyPlan {
    std::string folder;
    std::vector<PlanItem> items;
    // The listed entries that pass the mp3 filter but name no file, as listed: the run can't
    // copy them, and its report names them.
    std::vector<std::string> missing;
    std::vector<CardPlaylist> playlists;      // card-safe names, placed in the folder
    platform::DestinationTraits destination;  // what the folder's mount can do
    // Every file the run reads (RunSources): none of them is written, replaced, renamed over,
    // moved or deleted on the card.
    platform::FileIds sources{};
    // A file of the card's record is one of them: the record is not written.
    bool recordIsSource = false;
    // The numbered sub-folders the songs go into, in order; none without a limit.
    std::vector<std::string> songFolders = {};
};

// The plan for the entries a run copies (found, passing the mp3 filter), in list order.
// Target names are TargetName, then CardSafeName; two that a card would take for one (equal
// ignoring letter case) are numbered. A file on the card already is replaced, not numbered
// around, unless it is the source's copy: of the same size, its modification time within
// kTimeToleranceNs of the source's; where the destination keeps no times, the record's copy of
// the source as it is now, of the recorded size. A conversion is on the card when the record
// says it was made from the source as it is now at the same quality, and the file is the
// program's own (IsOwnFile). No target's bytes are read: one look-up each.
//
// Nothing is planned over a file the run reads, told by device and inode: a source that is
// its own target is on the card already; a name whose file is another source is numbered
// around, as a clash is; a playlist or the record whose place a source holds is not written.
CopyPlan MakeCopyPlan(TrackList& tracks, const PlanOptions& options);

// Whether the entry at `path` on the card (a symbolic link not followed) is a file the plan's
// run reads.
bool IsSourceOfRun(const CopyPlan& plan, const std::string& path);

// What a run of the plan writes: the items it copies, and their bytes, each item's size
// rounded up to `allocationUnit` (a file on a card takes whole clusters; a replacement takes
// its full size, being written beside the file it replaces).
struct PlanTotals {
    std::size_t files = 0;
    std::uint64_t bytes = 0;  // a conversion counts its estimate
    std::size_t pending = 0;  // items not looked at yet: the bytes are not known

    bool operator==(const PlanTotals&) const = default;
};
PlanTotals ToCopy(const CopyPlan& plan, std::uint64_t allocationUnit = 1);

// The planned files, in order: what the playlists list before the first copy.
std::vector<ListedFile> PlannedFiles(const CopyPlan& plan);

// The items whose file is on the card at the end: copied or already there, or, for one failed
// or not reached, a file there under its name. `outcomes` has one per item.
std::vector<ListedFile> FilesOnCard(const CopyPlan& plan, const std::vector<ItemOutcome>& outcomes);

}  // namespace trekvoz
