#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "media/convert/FileLooks.h"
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
// once for the same shaping (FileLooks): a song is looked at as the converter looks, its tags
// read and its cover shrunk (SongShaper); nothing is decoded but a distinct cover.
class ShapeLooks final : public convert::FileLooks<std::shared_ptr<const ShapeDecision>> {
  public:
    using Decision = std::shared_ptr<const ShapeDecision>;

    // `decided` is told on the looking thread after each decision. Until Shape(), every song
    // is decided as copied as it is.
    explicit ShapeLooks(std::function<void()> decided = {});

    // The shaping from now on: MP3s by `options`, and the other songs converted
    // (`convertOthers`: «Преобразовать в MP3…») at the options' quality and cap, else copied as
    // they are. What was decided before is forgotten.
    void Shape(ShapeOptions options, bool convertOthers);
};

}  // namespace trekvoz::media
