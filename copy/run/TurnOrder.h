#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <utility>

namespace trekvoz {

// The order in which a run's copies take their names: the plan's, whatever the order they
// are settled in, since a card's folder stores new names in the order they come. A copy
// settled before its turn is parked here until every earlier item is done (in place, failed,
// discarded, or passed without a copy). No threads: the caller holds its lock.
template <typename Copy>
class TurnOrder final {
  public:
    // `item` is done: the items after it no longer wait for it.
    void End(std::size_t item) {
        doneOutOfTurn_.insert(item);
        while (doneOutOfTurn_.erase(next_) != 0) ++next_;
    }

    // The copy of `item`, settled, waits for its turn.
    void Park(std::size_t item, Copy copy) { parked_.emplace(item, std::move(copy)); }

    // A parked copy whose turn has come; `any`: any parked copy, as when the run gives up and
    // each is to be discarded.
    bool HasDue(bool any) const {
        return !parked_.empty() && (any || parked_.begin()->first == next_);
    }

    // The earliest parked copy, taken out; HasDue() must have held.
    Copy TakeEarliest() { return std::move(parked_.extract(parked_.begin()).mapped()); }

    // The first item not yet done.
    std::size_t next() const { return next_; }

  private:
    std::size_t next_ = 0;
    std::set<std::size_t> doneOutOfTurn_;
    std::map<std::size_t, Copy> parked_;
};

}  // namespace trekvoz
