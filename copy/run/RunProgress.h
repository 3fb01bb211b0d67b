#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace trekvoz {

// How far a run has got: read while it copies, and shown in the progress line.
struct RunProgress {
    // The number of the file being written among those the run copies, in plan order, from 1;
    // 0 before the first.
    std::size_t file = 0;
    std::size_t files = 0;         // that the run copies (not those on the card already)
    std::uint64_t bytes = 0;       // of theirs written so far
    std::uint64_t totalBytes = 0;  // of theirs in all, at their size in the plan
    // From whoever watches the run go (RunPace), nothing from the run itself, and nothing until
    // they can be told: the speed of the writing, and the time the work left takes.
    std::optional<double> bytesPerSecond;
    std::optional<double> secondsLeft;
    // Reading each file back from the card: it counts as much again, and how much of it has
    // been read back so far.
    bool checking = false;
    std::uint64_t readBackBytes = 0;
    bool converting = false;  // a conversion of the run is not finished yet
};

// The run's work in bytes, done and in all: each file written and, checking the card, read
// back again. The bar and the time left go by it; the megabyte figures stay those written.
inline std::uint64_t WorkDone(const RunProgress& progress) {
    const std::uint64_t written =
        progress.bytes < progress.totalBytes ? progress.bytes : progress.totalBytes;
    if (!progress.checking) return written;
    const std::uint64_t readBack =
        progress.readBackBytes < progress.totalBytes ? progress.readBackBytes : progress.totalBytes;
    return written + readBack;
}
inline std::uint64_t WorkInAll(const RunProgress& progress) {
    return progress.checking ? 2 * progress.totalBytes : progress.totalBytes;
}

}  // namespace trekvoz
