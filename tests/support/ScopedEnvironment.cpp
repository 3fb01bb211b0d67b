/*
 * Saves each variable's old value before changing it, and restores the saved values in reverse on
 * destruction.
 */
#include "tests/support/ScopedEnvironment.h"

#include <stdlib.h>

namespace trekvoz::testing {

namespace {

void Apply(const ScopedEnvironment::Setting& setting) {
    if (setting.second) {
        // NOLINTNEXTLINE(concurrency-mt-unsafe): a test sets it while no other thread runs
        setenv(setting.first.c_str(), setting.second->c_str(), /*overwrite=*/1);
    } else {
        unsetenv(setting.first.c_str());  // NOLINT(concurrency-mt-unsafe): as above
    }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const std::vector<Setting>& settings) {
    for (const Setting& setting : settings) {
        const char* old = getenv(setting.first.c_str());
        // Copied into a string before Apply(), as setenv() may invalidate getenv()'s pointer.
        saved_.emplace_back(setting.first,
                            old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        Apply(setting);
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    // If a variable is listed twice, its second saved value is the first setting; going backwards
    // restores the original last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(*it);
}

}  // namespace trekvoz::testing
