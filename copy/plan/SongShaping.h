#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/shape/ShapeDecision.h"

namespace trekvoz {

struct PlanItem;

// A run that makes the songs for the player: how each is made, as decided off the window's
// thread before the run (ShapeLooks::Find); nothing for a song not decided yet.
struct Shaping {
    using Decision = std::shared_ptr<const media::ShapeDecision>;
    std::function<std::optional<Decision>(const std::string& source)> decision;
};

// Gives the item its making: tagged at the decision's exact size, or converted at its bit rate
// and estimate, under `name` ending in ".mp3"; a song copied as it is keeps what conversion
// decided. Without a decision yet, the item waits for it (lookPending).
void ShapeItem(const Shaping& shaping, PlanItem& item, std::string& name);

}  // namespace trekvoz
