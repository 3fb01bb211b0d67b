#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "copy/record/RecordPair.h"
#include "media/loudness/Loudness.h"
#include "platform/write/CardWriter.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

// Where a file on the card came from, as it was when it was copied.
struct RecordedSource {
    std::string path;
    std::uint64_t size = 0;
    timespec modified{};
};

// One file the program wrote into a folder of the card.
struct RecordedFile {
    std::string name;  // in its folder
    std::uint64_t size = 0;
    timespec stored{};  // the modification time the card stored, read back
    // XXH3-64 of the bytes written; a record of an older version of the program may lack it.
    std::optional<std::uint64_t> hash;
    std::vector<std::string> playlists;  // the playlist files it was copied or found for
    RecordedSource source;
    // kbit/s: the source was converted to an MP3 at this quality. Nothing: copied as it is.
    std::optional<int> convertedAt = std::nullopt;
    // The fingerprint of the player's settings that shaped its bytes (ShapingFingerprint):
    // ASCII letters, digits, '.' and '+', at most kMaxShapedBytes; empty for a file made as
    // before them.
    std::string shaped = {};
    // The source's loudness, measured when it was levelled, for the source as it was then (its
    // size and time): the next run measures nothing again.
    std::optional<media::loudness::Loudness> loudness = std::nullopt;

    static constexpr std::size_t kMaxShapedBytes = 64;
};

// The card's record of one folder, `.trekvoz.json` in it: the files the program put there.
// Names are relative to the folder. A record file that is damaged, lists a name twice, or is
// over the bounds reads as an empty record marked damaged; an entry whose name is not a plain
// name in the folder ("..", a "/") is left out.
class CardRecord final {
  public:
    static constexpr std::string_view kFileName = ".trekvoz.json";
    static constexpr std::size_t kMaxFiles = 100'000;
    // The most one entry takes in the file: a name of 255 bytes, a source path of PATH_MAX
    // bytes, a playlist name of 255 bytes, and the rest of its fields at their longest.
    static constexpr std::uint64_t kMaxEntryBytes = 5 * 1024;
    // So that a folder of files at the bound, each at its longest, is still read.
    static constexpr std::uint64_t kMaxBytes = kMaxFiles * kMaxEntryBytes + 1024;

    // The record a file of it holds (RecordPair.h), marked damaged when it holds none.
    static CardRecord Parse(std::string_view json);
    // The record as a file of it, numbered 0.
    std::string ToJson() const;

    bool empty() const { return files_.empty(); }
    std::size_t size() const { return files_.size(); }
    // Read from a file that is there but damaged: empty, and nothing on the card counts as
    // the program's own. The file is kept beside before a new record takes its place.
    bool damaged() const { return !damagedIn_.empty(); }
    // `folder`: the numbered sub-folder whose own record was damaged, in a record that holds
    // theirs too (LayoutRecord.h); empty for the folder itself.
    void MarkDamaged(std::string_view folder = {}) { damagedIn_.emplace(folder); }
    bool DamagedIn(std::string_view folder) const { return damagedIn_.contains(folder); }
    const RecordedFile* Find(std::string_view name) const;
    // Adds the file, or replaces the entry of its name.
    void Put(RecordedFile file);
    // Adds the file unless its name is there already; the quickest for names in byte order.
    bool Add(RecordedFile file);
    void Remove(std::string_view name);
    // By name, in byte order.
    std::vector<const RecordedFile*> Files() const;
    // The same files, each with the same fields, and damaged alike.
    bool operator==(const CardRecord& other) const;
    // Put() or Remove() was called: the record may no longer be what its file holds.
    bool edited() const { return edited_; }
    // Its file has just been written from it.
    void MarkSaved() { edited_ = false; }

  private:
    // Ordered by name, each name held once.
    struct ByName {
        using is_transparent = void;
        bool operator()(const RecordedFile& a, const RecordedFile& b) const {
            return a.name < b.name;
        }
        bool operator()(const RecordedFile& a, std::string_view b) const { return a.name < b; }
        bool operator()(std::string_view a, const RecordedFile& b) const { return a < b.name; }
    };

    std::set<RecordedFile, ByName> files_;
    std::set<std::string, std::less<>> damagedIn_;
    bool edited_ = false;
};

// Whether the file `name` of this size and stored time is the program's own: the record
// names it with that size and, where the card keeps times, that time.
bool IsOwnFile(const CardRecord& record, std::string_view name, std::uint64_t size,
               const timespec& stored, bool cardKeepsTimes = true);

// The record of `folder` (ending in "/"): empty when there is none, and marked damaged when
// one is there that can't be read; of two files, the newer valid one (RecordPair.h).
CardRecord ReadCardRecord(const std::string& folder);

// Writes the record into `folder` as the playlists are written: through a temporary file
// renamed into place where the card renames, else over the older file of the pair. With
// `keepDamaged` (the record read before was damaged), the files of the old record are kept
// beside first, and a failure to keep them leaves them untouched and writes nothing. As many
// files as the bounds take are written, in name order; `cut` says which bound left the rest
// out.
RecordWritten WriteCardRecord(platform::CardWriter& writer, const std::string& folder,
                              const CardRecord& record, bool keepDamaged = false);

// The record of one folder, kept from one read to the next: read again only when the file's
// size, time or inode has changed (a record rewritten within a FAT time step of 2 s keeps its
// time, and often its size: its replacement by a rename still tells), or another folder is
// asked for.
class KeptCardRecord final {
  public:
    const CardRecord& Read(const std::string& folder);
    // `record` is what a run has just written into `folder`: kept as read from there, so that
    // the next run reads nothing again.
    void Adopt(const std::string& folder, CardRecord record);

  private:
    // What a file of the record looked like when it was read.
    struct Seen {
        bool there = false;
        std::uint64_t size = 0;
        timespec modified{};
        std::uint64_t inode = 0;

        bool operator==(const Seen& other) const;
    };
    static Seen Look(const std::string& path);

    std::string folder_;
    bool read_ = false;
    Seen first_;   // .trekvoz.json
    Seen second_;  // .trekvoz.1.json, of a destination that can't rename
    CardRecord record_;
};

}  // namespace trekvoz
