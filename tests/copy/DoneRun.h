#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/run/RunOutcome.h"

namespace trekvoz::testing {

// What one run of a plan did, and the report it gave.
struct DoneRun {
    CopyPlan plan;
    RunOutcome outcome;
    std::string report;

    // The targets the run wrote, by name, in plan order.
    std::vector<std::string> written() const {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < plan.items.size(); ++i)
            if (outcome.items[i] == ItemOutcome::Copied) names.push_back(plan.items[i].targetName);
        return names;
    }
};

}  // namespace trekvoz::testing
