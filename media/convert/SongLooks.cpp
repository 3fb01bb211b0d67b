#include "media/convert/SongLooks.h"

#include <sys/stat.h>

#include <algorithm>

namespace trekvoz::convert {

SongLooks::SongLooks(std::function<void()> looked)
    : looked_(std::move(looked)), thread_([this](const std::stop_token& stop) { Run(stop); }) {}

SongLooks::~SongLooks() {
    Cancel();
    thread_.request_stop();
    thread_.join();
}

SongLooks::Key SongLooks::KeyOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Key{path, -1, -1};
    return Key{path, info.st_size, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

void SongLooks::Want(std::vector<std::string> paths) {
    const platform::MutexLock lock(mutex_);
    queue_ = std::move(paths);
    std::ranges::reverse(queue_);
    wanted_.notify_all();
}

void SongLooks::Cancel() {
    const platform::MutexLock lock(mutex_);
    queue_.clear();
    current_.request_stop();
}

void SongLooks::Run(const std::stop_token& stop) {
    while (true) {
        std::string path;
        std::stop_token cut;
        {
            platform::MutexLock lock(mutex_);
            if (!wanted_.wait(lock, stop, [&]() REQUIRES(mutex_) { return !queue_.empty(); }))
                return;
            path = std::move(queue_.back());
            queue_.pop_back();
            if (current_.stop_requested()) current_ = {};
            cut = current_.get_token();
        }
        Key key = KeyOf(path);
        {
            const platform::MutexLock lock(mutex_);
            if (seen_.contains(key)) continue;
        }
        Look look = ProbeSong(path, cut);
        if (!look.ok() && look.error().cause == ConvertCause::Stopped) continue;
        {
            const platform::MutexLock lock(mutex_);
            seen_.insert_or_assign(std::move(key), std::move(look));
        }
        if (looked_) looked_();
    }
}

std::optional<SongLooks::Look> SongLooks::Find(const std::string& path) const {
    const Key key = KeyOf(path);
    const platform::MutexLock lock(mutex_);
    const auto found = seen_.find(key);
    if (found == seen_.end()) return std::nullopt;
    return found->second;
}

bool SongLooks::AllSeen(const std::vector<std::string>& paths) const {
    return std::ranges::all_of(paths,
                               [&](const std::string& path) { return Find(path).has_value(); });
}

}  // namespace trekvoz::convert
