#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "media/shape/ShapeDecision.h"
#include "media/shape/ShapeOptions.h"

namespace trekvoz::media {

class SongShaper;

// The decision for the listed song at `path`, looked at as the converter looks (ProbeSong) and
// decided by `shaper`: an MP3 as the options say, another song converted with
// `convertOthers`, else copied as it is, as is one that can't be looked at (the run meets the
// cause). None when stopped.
std::optional<ShapeDecision> DecideListedSong(SongShaper& shaper, bool convertOthers,
                                              const std::string& path,
                                              const std::stop_token& stop = {});

// Decides how the listed songs are made for the player, off the window's thread, each file
// once for the same shaping: a decision is kept for the file's path, size and modification
// time, so asking again after a change of the list decides only for files not seen yet (or
// changed since). A song is looked at as the converter looks (ProbeSong), its tags read and its
// cover shrunk (SongShaper); nothing is decoded but a distinct cover.
class ShapeLooks final {
  public:
    using Decision = std::shared_ptr<const ShapeDecision>;

    // `decided` is told on the looking thread after each decision.
    explicit ShapeLooks(std::function<void()> decided = {});
    ShapeLooks(const ShapeLooks&) = delete;
    ShapeLooks& operator=(const ShapeLooks&) = delete;
    ~ShapeLooks();

    // The shaping from now on: MP3s by `options`, and the other songs converted
    // (`convertOthers`: «Преобразовать в MP3…») at the options' quality and cap, else copied as
    // they are. What was decided before is forgotten.
    void Shape(ShapeOptions options, bool convertOthers);
    // The files to decide for now, in this order; replaces what was asked before.
    void Want(std::vector<std::string> paths);
    // Stops deciding; what was decided is kept.
    void Cancel();
    // The decision for a file as it is now on disk, when there has been one.
    std::optional<Decision> Find(const std::string& path) const;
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

    const std::function<void()> decided_;
    mutable std::mutex mutex_;
    std::condition_variable_any wanted_;
    std::shared_ptr<SongShaper> shaper_;  // of the shaping asked for now
    bool convertOthers_ = false;
    std::vector<std::string> queue_;  // the next file at the back
    std::map<Key, Decision> seen_;
    std::stop_source current_;  // cuts the look under way
    std::jthread thread_;
};

}  // namespace trekvoz::media
