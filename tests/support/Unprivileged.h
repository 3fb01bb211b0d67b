#pragma once

#include <functional>
#include <optional>

namespace trekvoz::testing {

// Runs `body` in a child process as user and group 65534 (nobody), since root reads files
// without read permission; without root the child keeps the caller's own user, who is
// unprivileged already. Yields the body's result (0 to 125; a sanitizer's finding exits with
// 1), minus the signal number when the child was killed, or nothing when it could not be
// started or could not drop its rights.
std::optional<int> RunUnprivileged(const std::function<int()>& body);

}  // namespace trekvoz::testing
