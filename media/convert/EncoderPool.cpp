#include "media/convert/EncoderPool.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace trekvoz::convert {
namespace {

// Encoders yield to the window: a nicer thread (Linux gives each thread its own nice value).
void LowerThisThreadsPriority() {
    const pid_t thread = gettid();
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (errno == 0) setpriority(PRIO_PROCESS, static_cast<id_t>(thread), std::min(nice + 10, 19));
}

}  // namespace

unsigned UsableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    return std::max(1u, std::thread::hardware_concurrency());
}

EncoderPool::EncoderPool(std::vector<SongSource> sources, ConvertOptions options, unsigned encoders,
                         std::size_t waitingPerEncoder, Progress progress, Ended ended)
    : sources_(std::move(sources)),
      options_(std::move(options)),
      maxWaiting_(std::max<std::size_t>(1, waitingPerEncoder) * std::max(1u, encoders)),
      progress_(std::move(progress)),
      ended_(std::move(ended)) {
    const unsigned count = std::clamp<unsigned>(
        encoders, 1, static_cast<unsigned>(std::max<std::size_t>(1, sources_.size())));
    // The pool's own stop serves the encoders and the writer alike; the threads' own is unused.
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Encode(); });
}

EncoderPool::~EncoderPool() {
    Stop();
    threads_.clear();  // joins
}

void EncoderPool::Stop() {
    stop_.request_stop();
    const platform::MutexLock lock(mutex_);
    changed_.notify_all();
}

void EncoderPool::Encode() {
    LowerThisThreadsPriority();
    // Named for whoever looks at the program's threads.
    pthread_setname_np(pthread_self(), "trekvoz-encoder");
    const std::stop_token stop = stop_.get_token();
    while (true) {
        std::size_t index = 0;
        {
            platform::MutexLock lock(mutex_);
            // The songs being converted count with those waiting, so no encoder runs ahead of
            // the writer by more than its share.
            const auto room = [&]() REQUIRES(mutex_) { return next_ - taken_ < maxWaiting_; };
            if (!changed_.wait(lock, stop, room) || next_ >= sources_.size()) return;
            index = next_++;
        }
        const auto told = [&](const ConvertProgress& progress) {
            if (progress_) progress_(index, progress);
        };
        auto song = ConvertToMp3(sources_[index], options_, stop, told);
        if (ended_) ended_(index, song);
        const platform::MutexLock lock(mutex_);
        waiting_.emplace(index, Done{index, std::move(song)});
        changed_.notify_all();
    }
}

std::optional<EncoderPool::Done> EncoderPool::Next() {
    platform::MutexLock lock(mutex_);
    const auto stop = stop_.get_token();
    if (!changed_.wait(lock, stop, [&]() REQUIRES(mutex_) {
            return !waiting_.empty() || taken_ == sources_.size();
        }))
        return std::nullopt;
    if (waiting_.empty()) return std::nullopt;
    // Of those ready, the earliest in the plan.
    return Hand(waiting_.begin());
}

std::optional<EncoderPool::Done> EncoderPool::Take(std::size_t index) {
    platform::MutexLock lock(mutex_);
    const auto stop = stop_.get_token();
    if (!changed_.wait(lock, stop, [&]() REQUIRES(mutex_) { return waiting_.contains(index); }))
        return std::nullopt;
    return Hand(waiting_.find(index));
}

std::optional<std::size_t> EncoderPool::FirstEnded() {
    const platform::MutexLock lock(mutex_);
    if (waiting_.empty() || stop_.stop_requested()) return std::nullopt;
    return waiting_.begin()->first;
}

EncoderPool::Done EncoderPool::Hand(std::map<std::size_t, Done>::iterator waiting) {
    Done done = std::move(waiting->second);
    waiting_.erase(waiting);
    ++taken_;
    changed_.notify_all();
    return done;
}

}  // namespace trekvoz::convert
