#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/record/CardRecord.h"
#include "copy/run/RunOutcome.h"
#include "copy/run/WrapCheck.h"
#include "platform/write/CardWriter.h"

namespace trekvoz {

// How a run ends once its files are written, each step in this order and nowhere else:
// checking the card, the files it spoiled since are removed and failed; unless the card lost
// data (it is written no more then), the playlists are brought in line with what is on the
// card (songs copied again into another folder, where the card can't rename, deleted where
// they were first), the card's record is written, and numbered folders left with nothing of
// their own removed; and, unless the user stopped the run or a failure
// ended it, the folder is put in plan order, after the record, so that a card pulled
// meanwhile leaves every song it moved listed. The outcome is then told in plan order.
class RunEnding final {
  public:
    // Everything given must outlive the call of Finish(). `playlist`: the name of the
    // playlist file, for the record.
    RunEnding(const CopyPlan& plan, platform::CardWriter& writer, const CardRecord& before,
              const std::string& playlist, WrapCheck& wrapCheck);

    // `stop`: the user's; `itemBytes`: what was written of each item; `hashedLater`, when
    // given, each source's hash made off the copy's path (SourceHashes), for the record.
    void Finish(const std::stop_token& stop, const std::vector<std::uint64_t>& itemBytes,
                const std::vector<std::optional<std::uint64_t>>* hashedLater, RunOutcome& outcome);

  private:
    // The run's files read again, those spoiled since removed and failed.
    void FailDamaged(const std::stop_token& stop, const std::vector<std::uint64_t>& itemBytes,
                     RunOutcome& outcome);
    // The card's record brought in line with what the run left on the card.
    void WriteRecord(const std::vector<std::optional<std::uint64_t>>* hashedLater,
                     RunOutcome& outcome);
    // After files were added to a folder that held the plan's files already: the plan's files
    // put in plan order there, in each numbered folder too. A failure ends the run.
    void PutFolderInOrder(RunOutcome& outcome) const;

    const CopyPlan& plan_;
    platform::CardWriter& writer_;
    const CardRecord& before_;
    const std::string& playlist_;
    WrapCheck& wrapCheck_;
};

// Neither the user's stop nor an ending failure has come.
bool GoingOn(const std::stop_token& stop, const RunOutcome& outcome);

// The card lost data it had taken, seen after the read-back of `item`: an ending failure, unless
// one came before.
void CardLostDataAt(std::size_t item, RunOutcome& outcome);

}  // namespace trekvoz
