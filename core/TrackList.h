#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Queue.h"
#include "platform/text/NumberFormat.h"

namespace trekvoz {

// Size text of an entry whose file was not found, and its source marker.
inline constexpr std::string_view kNotFoundSize = "Не найден!";
inline constexpr std::string_view kMissingSource = "!!!";

// Why a missing entry has no file behind it.
enum class MissingReason {
    None,        // a found entry, or one appended without a reason
    NoSuchFile,  // nothing at the path looked up
    Folder,      // a folder is there
    NotAFile,    // a device, a pipe or a socket is there
    Stream,      // a location on the network
    Unreadable,  // a location that names no path (a NUL, another host, a broken URL)
};

// What is known of an entry beyond its three strings: what the playlist says of it, a found
// file's size, and why a missing one has no file.
struct TrackDetails {
    std::string title;                          // empty when the playlist gave none
    std::optional<std::int64_t> lengthSeconds;  // nothing when the playlist gave none
    MissingReason missing = MissingReason::None;
    std::string lookedUp;     // the path looked up, for NoSuchFile, Folder and NotAFile
    std::uint64_t bytes = 0;  // of the file found, as probed
};

// One entry as a walk over the track list sees it.
struct TrackEntry {
    std::int32_t position = 0;  // 1-based, as TQueue::Delete counts
    std::string name;
    std::string sizeText;
    std::string source;
    const TrackDetails* details = nullptr;

    bool Found() const { return source != kMissingSource; }
};

// Three queues in step: the n-th strings of each describe the n-th entry. The details of
// each entry are kept beside them, in the same order.
struct TrackList {
    TQueue NameQueue;    // display name
    TQueue SizeQueue;    // size text, or kNotFoundSize
    TQueue SourceQueue;  // full source path, or kMissingSource
    std::vector<TrackDetails> Details;
    double LastSizeMB = 0;  // of the entry appended last: part of the program's named state
    // Of the entries counted: the files' bytes, each file's size summed as it is (not as its
    // row rounds it).
    std::uint64_t TotalBytes = 0;

    std::int32_t Count() const { return NameQueue.Count(); }
    // The total in megabytes, rounded once to whole hundredths like every other size.
    double TotalSizeMB() const;

    // Calls `visit(const TrackEntry&)` for every entry in list order. The queues are read
    // together, so they stay in step; their cursors end at the end.
    template <typename Visit>
    void ForEachEntry(Visit&& visit) {
        NameQueue.Rewind();
        SizeQueue.Rewind();
        SourceQueue.Rewind();
        for (std::int32_t position = 1; !NameQueue.AtEnd(); ++position) {
            const TrackEntry entry{position, NameQueue.ReadNext(), SizeQueue.ReadNext(),
                                   SourceQueue.ReadNext(),
                                   &Details[static_cast<std::size_t>(position - 1)]};
            visit(entry);
        }
    }

    // Removes the entry at a 1-based position from every queue; false when there is none.
    bool RemoveEntry(std::int32_t position);
    // Removes the entries at these 1-based positions, in one pass over the list however many
    // they are; positions with no entry, and repeats, remove nothing. How many went.
    std::int32_t RemoveEntries(std::span<const std::int32_t> positions);
};

// Megabytes in whole hundredths, ties to even; a megabyte is 1,048,576 bytes.
double SizeInMegabytes(std::uint64_t bytes);

// Probes the file's size and appends a found-file entry; a path that names no file gets 0.
void AddTrackFile(TrackList& list, const std::string& path, const platform::NumberFormat& numbers);

// The same for a file whose size the lookup that found it already knows.
void AddTrackFile(TrackList& list, const std::string& path, std::uint64_t sizeBytes,
                  const platform::NumberFormat& numbers, TrackDetails details = {});

// Appends the entry of a playlist line with no file behind it.
void AddMissingEntry(TrackList& list, const std::string& line, TrackDetails details = {});

// Empties the three queues and the details; the sizes keep their values.
void ClearTrackQueues(TrackList& list);

// Whether an entry's name passes the mp3 filter.
bool PassesMp3Filter(std::string_view name, bool onlyMp3);

}  // namespace trekvoz
