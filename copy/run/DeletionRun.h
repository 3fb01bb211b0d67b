#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "copy/plan/CardDeletions.h"

namespace trekvoz {

// The songs chosen deleted, on a thread of its own as the copy phase begins: each one's bytes
// are read before it goes, which a slow card makes long.
class DeletionRun final {
  public:
    using Deleted = std::function<void(DeletionResult)>;

    // Starts at once; `folder` and `files` must outlive it. `stop`: the run's, heard before
    // each song. `deleted` hears what the deletions did, once, on the thread.
    DeletionRun(const std::string& folder, const std::vector<RecordedFile>& files,
                const std::stop_token& stop, Deleted deleted);
    DeletionRun(const DeletionRun&) = delete;
    DeletionRun& operator=(const DeletionRun&) = delete;
    // Waits for the thread; it stops only with the run's stop.
    ~DeletionRun() = default;

  private:
    std::jthread thread_;
};

}  // namespace trekvoz
