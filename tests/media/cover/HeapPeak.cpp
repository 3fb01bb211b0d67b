#include "tests/media/cover/HeapPeak.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TREKVOZ_SANITIZER_HEAP 1
// The sanitizers' runtimes have it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#define TREKVOZ_SANITIZER_HEAP 0
#include <malloc.h>
#endif

namespace trekvoz::testing {
namespace {

std::size_t HeapInUse() {
#if TREKVOZ_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks in use, and blocks mapped on their own
#endif
}

}  // namespace

std::size_t HeapPeakDuring(const std::function<void()>& work) {
    const std::size_t before = HeapInUse();
    std::atomic<std::size_t> peak{before};
    {
        const std::jthread sampler([&peak](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                peak = std::max(peak.load(), HeapInUse());
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
        work();
    }
    return std::max(peak.load(), HeapInUse()) - before;
}

}  // namespace trekvoz::testing
