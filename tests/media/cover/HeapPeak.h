#pragma once

#include <cstddef>
#include <functional>

namespace trekvoz::testing {

// The most heap memory in use while `work` runs, beyond what was in use before it, in bytes,
// every thread's allocations counted: exactly under AddressSanitizer, whose allocator reports
// each allocation and free (its quarantine of freed blocks is not counted); sampled every
// 0.2 ms from the allocator's count of live bytes otherwise (ThreadSanitizer's, or glibc's).
std::size_t HeapPeakDuring(const std::function<void()>& work);

}  // namespace trekvoz::testing
