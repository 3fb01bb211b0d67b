#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Queue.h"

namespace trekvoz {

// Size text of an entry whose file was not found, and its source marker.
inline constexpr std::string_view kNotFoundSize = "Не найден!";
inline constexpr std::string_view kMissingSource = "!!!";

// Three queues in step: the n-th strings of each describe the n-th entry.
struct TrackList {
    TQueue NameQueue;    // display name
    TQueue SizeQueue;    // size text, or kNotFoundSize
    TQueue SourceQueue;  // full source path, or kMissingSource
    double LastSizeMB = 0;
    double TotalSizeMB = 0;
};

// Megabytes in whole hundredths, ties to even; a megabyte is 1,048,576 bytes.
double SizeInMegabytes(std::uint64_t bytes);

// Probes the file's size and appends a found-file entry; a path that names no file gets 0.
void AddTrackFile(TrackList& list, const std::string& path, char decimalSeparator);

// The same for a file whose size the lookup that found it already knows.
void AddTrackFile(TrackList& list, const std::string& path, std::uint64_t sizeBytes,
                  char decimalSeparator);

// Appends the entry of a playlist line with no file behind it.
void AddMissingEntry(TrackList& list, const std::string& line);

// Empties the three queues; the sizes keep their values.
void ClearTrackQueues(TrackList& list);

// Whether an entry's name passes the mp3 filter.
bool PassesMp3Filter(std::string_view name, bool onlyMp3);

}  // namespace trekvoz
