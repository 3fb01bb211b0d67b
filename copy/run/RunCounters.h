#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/run/RunProgress.h"

namespace trekvoz {

// The run's progress figures. The worker writes most of them, the flushers the bytes they read
// back and the encoders the real sizes of their songs; any thread reads them (Progress()).
class RunCounters final {
  public:
    // `checking`: each file is read back from the card.
    RunCounters(const CopyPlan& plan, bool checking);
    RunCounters(const RunCounters&) = delete;
    RunCounters& operator=(const RunCounters&) = delete;

    RunProgress Progress() const;

    // The worker writes `item` now. Files are written as they are ready: the progress names
    // the one being written, by its number among those the run copies.
    void Writes(std::size_t item);
    // Of the file being written, `written` bytes so far, of the `planned` that it counts for:
    // a source that grew meanwhile counts no further.
    void Wrote(std::uint64_t written, std::uint64_t planned);
    // The worker is done with the file, which counts `planned` bytes.
    void Done(std::uint64_t planned);
    void ReadBack(std::uint64_t bytes);

    // A conversion has ended: the total corrected by its real size (0 for a song that writes
    // nothing), in place of its `estimate`. A stopped song's size is never known (nothing):
    // the total stays as planned.
    void ConversionEnded(std::uint64_t estimate, std::optional<std::uint64_t> real);
    // No conversion of the run is left.
    void ConversionsOver() { conversionsLeft_ = 0; }

  private:
    const std::size_t files_;
    const bool checking_;
    // Per item: its number among those the run copies, in plan order, from 1; 0 for the others.
    const std::vector<std::size_t> fileNumbers_;
    // The bytes to write in all: the plan's, each conversion's estimate replaced by its real
    // size once its encoder is done.
    std::atomic<std::uint64_t> totalBytes_;
    std::atomic<std::size_t> conversionsLeft_;
    std::atomic<std::size_t> file_{0};
    std::atomic<std::uint64_t> bytes_{0};
    std::atomic<std::uint64_t> readBack_{0};
    std::uint64_t bytesBefore_ = 0;  // the planned bytes of the files done; the worker's alone
};

}  // namespace trekvoz
