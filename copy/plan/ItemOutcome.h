#pragma once

namespace trekvoz {

// How the run left one item of its plan.
enum class ItemOutcome { NotReached, Copied, AlreadyThere, Failed };

}  // namespace trekvoz
