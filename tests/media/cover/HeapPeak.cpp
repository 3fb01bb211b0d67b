#include "tests/media/cover/HeapPeak.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define TREKVOZ_HEAP_HOOKS 1
#else
#define TREKVOZ_HEAP_HOOKS 0
#endif

// The sanitizers' runtimes have these; GCC ships no header that declares them.
#if TREKVOZ_HEAP_HOOKS
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*,
                                                                  std::size_t),
                                              void (*free_hook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* block);
}
#elif defined(__SANITIZE_THREAD__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace trekvoz::testing {
namespace {

#if TREKVOZ_HEAP_HOOKS

// AddressSanitizer's allocator reports every allocation and free of every thread: they are
// counted while a measurement runs.
std::atomic<bool> counting{false};
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

void OnMalloc(const volatile void*, std::size_t size) {
    if (!counting) return;
    const std::int64_t now = live += static_cast<std::int64_t>(size);
    for (std::int64_t seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
}

void OnFree(const volatile void* block) {
    if (counting) live -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(block));
}

#else

// Elsewhere the allocator's count of the bytes in use is sampled: ThreadSanitizer's runs no
// hooks, glibc has none.
std::size_t HeapInUse() {
#if defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;  // small blocks in use, and blocks mapped on their own
#endif
}

#endif

}  // namespace

std::size_t HeapPeakDuring(const std::function<void()>& work) {
#if TREKVOZ_HEAP_HOOKS
    [[maybe_unused]] static const int installed =
        __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    live = 0;
    peak = 0;
    counting = true;
    work();
    counting = false;
    return static_cast<std::size_t>(peak.load());
#else
    const std::size_t before = HeapInUse();
    std::atomic<std::size_t> most{before};
    {
        const std::jthread sampler([&most](const std::stop_token& stop) {
            while (!stop.stop_requested()) {
                most = std::max(most.load(), HeapInUse());
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        work();
    }
    return std::max(most.load(), HeapInUse()) - before;
#endif
}

}  // namespace trekvoz::testing
