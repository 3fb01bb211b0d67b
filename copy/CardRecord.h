#pragma once

#include <time.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
};

// The card's record of one folder, `.trekvoz.json` in it: the files the program put there.
// Names are relative to the folder. A record that is damaged, lists a name twice, or is over
// the bounds reads as empty; an entry whose name is not a plain name in the folder ("..", a
// "/") is left out.
class CardRecord final {
  public:
    static constexpr std::string_view kFileName = ".trekvoz.json";
    static constexpr std::size_t kMaxFiles = 100'000;
    static constexpr std::uint64_t kMaxBytes = 64 * 1024 * 1024;

    static CardRecord Parse(std::string_view json);
    std::string ToJson() const;

    bool empty() const { return files_.empty(); }
    std::size_t size() const { return files_.size(); }
    const RecordedFile* Find(std::string_view name) const;
    // Adds the file, or replaces the entry of its name.
    void Put(RecordedFile file);
    void Remove(std::string_view name);
    // By name, in byte order.
    std::vector<const RecordedFile*> Files() const;

  private:
    std::map<std::string, RecordedFile, std::less<>> files_;
};

// Whether the file `name` of this size and stored time is the program's own: the record
// names it with that size and, where the card keeps times, that time.
bool IsOwnFile(const CardRecord& record, std::string_view name, std::uint64_t size,
               const timespec& stored, bool cardKeepsTimes = true);

// The record of `folder` (ending in "/"): empty when there is none, or it can't be read; of
// two files, the newer valid one (RecordPair.h).
CardRecord ReadCardRecord(const std::string& folder);

// Writes the record into `folder` as the playlists are written: through a temporary file
// renamed into place where the card renames, else over the older file of the pair.
platform::CopyResult WriteCardRecord(platform::CardWriter& writer, const std::string& folder,
                                     const CardRecord& record);

// The record of one folder, kept from one read to the next: read again only when the file's
// size, time or inode has changed (a record rewritten within a FAT time step of 2 s keeps its
// time, and often its size: its replacement by a rename still tells), or another folder is
// asked for.
class KeptCardRecord final {
  public:
    const CardRecord& Read(const std::string& folder);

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
