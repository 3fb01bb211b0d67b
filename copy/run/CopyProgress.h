#pragma once

#include <cstddef>

#include "copy/run/RunOutcome.h"
#include "media/convert/ConvertToMp3.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

// What the worker tells of its run. Called on the worker's thread, in this order: for each
// item copied its start and, should it fail alone while the run goes on, its failure; then
// the end, once.
class CopyProgress {
  public:
    virtual ~CopyProgress() = default;
    virtual void ItemStarted(std::size_t item) = 0;
    // A failure of this item alone; the worker waits for GoOn() before the next one.
    virtual void ItemFailed(std::size_t item, const platform::CopyError& error) = 0;
    virtual void Finished(RunOutcome outcome) = 0;
    // How far the conversion of `item` has come; called on the encoders' threads, before the
    // end.
    virtual void Converting(std::size_t item, const convert::ConvertProgress& progress) {
        (void)item;
        (void)progress;
    }
};

}  // namespace trekvoz
