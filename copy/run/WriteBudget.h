#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace trekvoz {

// How much of the run's writing may be on its way to the medium, and how large the worker's
// chunks are, from the rate at which the medium has taken bytes so far. It keeps a stop from
// waiting long for a flush it can't cut short: at most kMaxFiles copies handed to the
// flushers and not yet flushed, and, with the unsettled bytes of the file being written,
// about kSecondsInFlight of that rate (kStartBytes until it is known). No threads and no
// clock of its own: the caller says when.
class WriteBudget final {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::size_t kMaxFiles = 8;
    static constexpr double kSecondsInFlight = 0.3;
    static constexpr std::uint64_t kStartBytes = 8 * 1024 * 1024;
    static constexpr std::uint64_t kLeastBytes = 1024 * 1024;
    // The rate counts once the writing has gone on this long.
    static constexpr double kSecondsToKnowTheRate = 0.25;
    // Chunks take about this long at the rate so far, from kLeastChunk to kMostChunk bytes.
    static constexpr double kSecondsPerChunk = 0.1;
    static constexpr std::uint64_t kLeastChunk = 16 * 1024;
    static constexpr std::uint64_t kStartChunk = 64 * 1024;
    static constexpr std::uint64_t kMostChunk = 1024 * 1024;

    // What the worker does after a chunk.
    enum class Step {
        Go,      // write the next chunk
        Settle,  // settle the file's oldest chunk first: nothing else is in flight
        Wait,    // wait for a file in flight to be flushed
    };

    // How large the worker's next chunk is.
    std::uint64_t ChunkBytes(Clock::time_point now);
    // The worker wrote `bytes` more of a file of which `unsettled` may still be on their way.
    void Wrote(std::uint64_t bytes, Clock::time_point now);
    // What the worker does next with that file.
    Step Next(std::uint64_t unsettled, Clock::time_point now) const;

    // Whether the flushers may take one more file.
    bool TakesAFile() const { return files_ < kMaxFiles; }
    // A file handed to the flushers with `unsettled` bytes on their way, and that file flushed
    // (or failed).
    void Handed(std::uint64_t unsettled);
    void Settled(std::uint64_t unsettled);
    std::size_t filesInFlight() const { return files_; }

  private:
    void Begin(Clock::time_point now);
    double SecondsWriting(Clock::time_point now) const;
    // What may be on its way to the medium, with the file being written.
    std::uint64_t Allowed(std::uint64_t unsettled, Clock::time_point now) const;

    std::size_t files_ = 0;                        // handed over, not yet settled
    std::uint64_t inFlight_ = 0;                   // their unsettled bytes
    std::uint64_t written_ = 0;                    // by the worker, in all
    std::optional<Clock::time_point> firstWrite_;  // when the first chunk began
};

}  // namespace trekvoz
