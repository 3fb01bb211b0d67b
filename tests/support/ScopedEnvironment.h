#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace trekvoz::testing {

// Sets (or, given nothing, unsets) environment variables for the life of the object, then
// puts back what was there.
class ScopedEnvironment final {
  public:
    using Setting = std::pair<std::string, std::optional<std::string>>;

    explicit ScopedEnvironment(const std::vector<Setting>& settings);
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment();

  private:
    std::vector<Setting> saved_;
};

}  // namespace trekvoz::testing
