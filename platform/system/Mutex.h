#pragma once

#include <mutex>

// Which lock guards what, said in the code and checked by Clang's thread-safety analysis
// (-Wthread-safety in the clang build). libstdc++'s std::mutex and std::lock_guard carry no
// such attributes, hence Mutex and MutexLock below. Under gcc the attributes are nothing.
#if defined(__clang__)
#define TREKVOZ_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define TREKVOZ_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) TREKVOZ_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY TREKVOZ_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) TREKVOZ_THREAD_ATTRIBUTE(guarded_by(x))
#define REQUIRES(...) TREKVOZ_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) TREKVOZ_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) TREKVOZ_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) TREKVOZ_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))

namespace trekvoz::platform {

// A std::mutex the analysis knows. A std::condition_variable_any waits on a MutexLock of it.
class CAPABILITY("mutex") Mutex final {
  public:
    void lock() ACQUIRE() { mutex_.lock(); }
    void unlock() RELEASE() { mutex_.unlock(); }

  private:
    std::mutex mutex_;
};

// Holds a Mutex for its scope. It may let it go and take it again meanwhile (unlock(),
// lock()), as a condition variable's wait does.
class SCOPED_CAPABILITY MutexLock final {
  public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
    ~MutexLock() RELEASE() {
        if (held_) mutex_.unlock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void lock() ACQUIRE() {
        mutex_.lock();
        held_ = true;
    }
    void unlock() RELEASE() {
        held_ = false;
        mutex_.unlock();
    }

  private:
    Mutex& mutex_;
    bool held_ = true;
};

}  // namespace trekvoz::platform
