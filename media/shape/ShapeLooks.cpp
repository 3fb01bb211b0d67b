#include "media/shape/ShapeLooks.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "media/convert/AudioProbe.h"
#include "media/shape/SongShaper.h"
#include "platform/system/SourceFile.h"

namespace trekvoz::media {

std::optional<ShapeDecision> DecideListedSong(SongShaper& shaper, bool convertOthers,
                                              const std::string& path,
                                              const std::stop_token& stop) {
    const platform::OpenedFile file = platform::OpenSourceFile(path);
    const convert::ConvertExpected<convert::AudioFacts> facts = convert::ProbeSong(path, stop);
    if (stop.stop_requested()) return std::nullopt;
    // A song that can't be opened or looked at is planned as it is: the run meets the cause.
    if (file.error != 0 || !facts.ok())
        return ShapeDecision{.bytes = static_cast<std::uint64_t>(file.info.st_size)};
    if (facts->isMp3) return shaper.DecideMp3(file.fd.get(), path, *facts, stop);
    if (convertOthers)
        return shaper.DecideConversion(file.fd.get(), path, *facts,
                                       shaper.options().ConversionKbps());
    return ShapeDecision{.bytes = static_cast<std::uint64_t>(file.info.st_size)};
}

ShapeLooks::ShapeLooks(std::function<void()> decided)
    : decided_(std::move(decided)),
      shaper_(std::make_shared<SongShaper>(ShapeOptions{})),
      thread_([this](const std::stop_token& stop) { Run(stop); }) {}

ShapeLooks::~ShapeLooks() {
    Cancel();
    thread_.request_stop();
    thread_.join();
}

ShapeLooks::Key ShapeLooks::KeyOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Key{path, -1, -1};
    return Key{path, info.st_size, info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

void ShapeLooks::Shape(ShapeOptions options, bool convertOthers) {
    auto shaper = std::make_shared<SongShaper>(std::move(options));
    std::lock_guard lock(mutex_);
    shaper_ = std::move(shaper);
    convertOthers_ = convertOthers;
    seen_.clear();
    current_.request_stop();
}

void ShapeLooks::Want(std::vector<std::string> paths) {
    std::lock_guard lock(mutex_);
    queue_ = std::move(paths);
    std::ranges::reverse(queue_);
    wanted_.notify_all();
}

void ShapeLooks::Cancel() {
    std::lock_guard lock(mutex_);
    queue_.clear();
    current_.request_stop();
}

void ShapeLooks::Run(const std::stop_token& stop) {
    while (true) {
        std::string path;
        std::stop_token cut;
        std::shared_ptr<SongShaper> shaper;
        bool convertOthers = false;
        {
            std::unique_lock lock(mutex_);
            if (!wanted_.wait(lock, stop, [&] { return !queue_.empty(); })) return;
            path = std::move(queue_.back());
            queue_.pop_back();
            if (current_.stop_requested()) current_ = {};
            cut = current_.get_token();
            shaper = shaper_;
            convertOthers = convertOthers_;
        }
        Key key = KeyOf(path);
        {
            std::lock_guard lock(mutex_);
            if (seen_.contains(key)) continue;
        }
        std::optional<ShapeDecision> decision = DecideListedSong(*shaper, convertOthers, path, cut);
        if (!decision) continue;
        {
            std::lock_guard lock(mutex_);
            // Decided for a shaping asked for before: the new one decides again.
            if (shaper != shaper_) continue;
            seen_.insert_or_assign(std::move(key),
                                   std::make_shared<const ShapeDecision>(std::move(*decision)));
        }
        if (decided_) decided_();
    }
}

std::optional<ShapeLooks::Decision> ShapeLooks::Find(const std::string& path) const {
    const Key key = KeyOf(path);
    std::lock_guard lock(mutex_);
    const auto found = seen_.find(key);
    if (found == seen_.end()) return std::nullopt;
    return found->second;
}

bool ShapeLooks::AllSeen(const std::vector<std::string>& paths) const {
    return std::ranges::all_of(paths,
                               [&](const std::string& path) { return Find(path).has_value(); });
}

}  // namespace trekvoz::media
