#pragma once

#include <functional>
#include <string>

namespace trekvoz::testing {

// Whether a file system is mounted on `folder`: it lies on another device than its parent.
bool IsMountedOn(const std::string& folder);

// Waits up to 10 s for a file system to appear on `folder` while `starting()` holds; whether
// it did.
bool WaitForMount(const std::string& folder, const std::function<bool()>& starting);

}  // namespace trekvoz::testing
