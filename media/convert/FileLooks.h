#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/Mutex.h"

namespace trekvoz::convert {

// A file as it is now on disk: its path, size and modification time.
struct FileKey {
    std::string path;
    std::int64_t size;   // -1 for a file that can't be looked up
    std::int64_t mtime;  // in nanoseconds
    auto operator<=>(const FileKey&) const = default;
};
FileKey KeyOfFile(const std::string& path);

// Looks at files off the window's thread, each once: a look is kept for the file's path, size
// and modification time, so asking again after a change of the list looks only at files not
// seen yet (or changed since).
template <typename Look>
class FileLooks {
  public:
    // The look at one file, on the looking thread; none when `stop` cut it short.
    using Looker = std::function<std::optional<Look>(const std::string&, const std::stop_token&)>;

    // `looked` is told on the looking thread after each look.
    explicit FileLooks(Looker look, std::function<void()> looked = {})
        : looked_(std::move(looked)),
          look_(std::move(look)),
          thread_([this](const std::stop_token& stop) { Run(stop); }) {}
    FileLooks(const FileLooks&) = delete;
    FileLooks& operator=(const FileLooks&) = delete;
    ~FileLooks() {
        Cancel();
        thread_.request_stop();
        thread_.join();
    }

    // The files to look at now, in this order; replaces what was asked before.
    void Want(std::vector<std::string> paths) {
        platform::MutexLock lock(mutex_);
        queue_ = std::move(paths);
        std::ranges::reverse(queue_);
        wanted_.notify_all();
    }
    // Stops looking; what was seen is kept.
    void Cancel() {
        platform::MutexLock lock(mutex_);
        queue_.clear();
        current_.request_stop();
    }
    // Forgets every look, and looks with `look` from now on.
    void LookAnew(Looker look) {
        platform::MutexLock lock(mutex_);
        look_ = std::move(look);
        ++generation_;
        seen_.clear();
        current_.request_stop();
    }
    // The look at a file as it is now on disk, when there has been one.
    std::optional<Look> Find(const std::string& path) const {
        const FileKey key = KeyOfFile(path);
        platform::MutexLock lock(mutex_);
        const auto found = seen_.find(key);
        if (found == seen_.end()) return std::nullopt;
        return found->second;
    }
    // Whether every one of `paths` has been looked at as it is now.
    bool AllSeen(const std::vector<std::string>& paths) const {
        return std::ranges::all_of(paths,
                                   [&](const std::string& path) { return Find(path).has_value(); });
    }

  private:
    void Run(const std::stop_token& stop) {
        while (true) {
            std::string path;
            std::stop_token cut;
            Looker look;
            std::uint64_t generation = 0;
            {
                platform::MutexLock lock(mutex_);
                if (!wanted_.wait(lock, stop, [&]() REQUIRES(mutex_) { return !queue_.empty(); }))
                    return;
                path = std::move(queue_.back());
                queue_.pop_back();
                if (current_.stop_requested()) current_ = {};
                cut = current_.get_token();
                look = look_;
                generation = generation_;
            }
            FileKey key = KeyOfFile(path);
            {
                platform::MutexLock lock(mutex_);
                if (seen_.contains(key)) continue;
            }
            std::optional<Look> seen = look(path, cut);
            if (!seen) continue;
            {
                platform::MutexLock lock(mutex_);
                // Looked at as asked before LookAnew: looked at again.
                if (generation != generation_) continue;
                seen_.insert_or_assign(std::move(key), std::move(*seen));
            }
            if (looked_) looked_();
        }
    }

    const std::function<void()> looked_;
    mutable platform::Mutex mutex_;
    std::condition_variable_any wanted_;
    Looker look_ GUARDED_BY(mutex_);
    std::uint64_t generation_ GUARDED_BY(mutex_) = 0;
    std::vector<std::string> queue_ GUARDED_BY(mutex_);  // the next file at the back
    std::map<FileKey, Look> seen_ GUARDED_BY(mutex_);
    std::stop_source current_ GUARDED_BY(mutex_);  // cuts the look under way
    std::jthread thread_;  // last: it starts when everything above is in place
};

}  // namespace trekvoz::convert
