#pragma once

#include <cstddef>
#include <functional>

namespace trekvoz::testing {

// The most heap memory in use while `work` runs, beyond what was in use before it, in bytes:
// sampled every half millisecond from the allocator's own count of live bytes (the
// sanitizers' allocator when one is built in, so its quarantine of freed blocks is not
// counted; glibc's otherwise).
std::size_t HeapPeakDuring(const std::function<void()>& work);

}  // namespace trekvoz::testing
