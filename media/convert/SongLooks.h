#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "media/convert/AudioProbe.h"
#include "platform/system/Mutex.h"

namespace trekvoz::convert {

// Looks at songs off the window's thread, each file once: a look is kept for its path, size
// and modification time, so asking again after a change of options or of the list looks only
// at files not seen yet (or changed since).
class SongLooks final {
  public:
    using Look = ConvertExpected<AudioFacts>;

    // `looked` is told on the looking thread after each look.
    explicit SongLooks(std::function<void()> looked = {});
    SongLooks(const SongLooks&) = delete;
    SongLooks& operator=(const SongLooks&) = delete;
    ~SongLooks();

    // The files to look at now, in this order; replaces what was asked before.
    void Want(std::vector<std::string> paths);
    // Stops looking (the list was cleared, the conversion turned off); what was seen is kept.
    void Cancel();

    // The look at a file as it is now on disk, when there has been one.
    std::optional<Look> Find(const std::string& path) const;
    // Whether every one of `paths` has been looked at as it is now.
    bool AllSeen(const std::vector<std::string>& paths) const;

  private:
    struct Key {
        std::string path;
        std::int64_t size;   // -1 for a file that can't be looked up
        std::int64_t mtime;  // in nanoseconds
        auto operator<=>(const Key&) const = default;
    };
    static Key KeyOf(const std::string& path);
    void Run(const std::stop_token& stop);

    const std::function<void()> looked_;
    mutable platform::Mutex mutex_;
    std::condition_variable_any wanted_;
    std::vector<std::string> queue_ GUARDED_BY(mutex_);  // the next file at the back
    std::map<Key, Look> seen_ GUARDED_BY(mutex_);
    std::stop_source current_ GUARDED_BY(mutex_);  // cuts the look under way
    std::jthread thread_;
};

}  // namespace trekvoz::convert
