#pragma once

#include <cstdint>
#include <stop_token>

#include "platform/write/ReadBack.h"

namespace trekvoz {

// Stops a read of the card again on the user's stop.
class StopPace final : public platform::ReadPace {
  public:
    explicit StopPace(const std::stop_token& stop) : stop_(stop) {}
    bool Read(std::uint64_t) override { return !stop_.stop_requested(); }

  private:
    const std::stop_token& stop_;
};

}  // namespace trekvoz
