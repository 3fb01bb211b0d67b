#pragma once

#include <memory>
#include <stop_token>
#include <string>

#include "media/convert/AudioProbe.h"
#include "media/cover/CoverShrinker.h"
#include "media/shape/ShapeDecision.h"
#include "media/shape/ShapeOptions.h"
#include "media/tags/TagValues.h"

namespace trekvoz::media {

// Decides how the songs of one run are made, off the window's thread, shared by the threads
// that look at its songs: nothing is decoded but a distinct cover to shrink, once in the run.
// Each song is given open at `fd` (the descriptor's offset moves), with its path for the
// pictures beside it and its look from the converter (ProbeSong, SongLooks).
class SongShaper final {
  public:
    explicit SongShaper(ShapeOptions options);

    const ShapeOptions& options() const { return options_; }

    // A listed MP3: converted when its rate or bit rate is beyond what the options let
    // through; tagged with the player's tag, or with its own less the ReplayGain values when
    // only levelled; copied as it is when nothing applies, when the tagged copy would be its
    // very bytes, or when its tags can't be read (tagsNotRead).
    ShapeDecision DecideMp3(int fd, const std::string& path, const convert::AudioFacts& facts,
                            const std::stop_token& stop = {});

    // A song converted to MP3 at `kbps` (ShapeOptions::ConversionKbps for one the user chose
    // to convert): its tag made by the one writer, the player's full tag or the six tags the
    // converter always wrote.
    ShapeDecision DecideConversion(int fd, const std::string& path,
                                   const convert::AudioFacts& facts, int kbps);

    // `decision` for a song whose levelling failed in the run: as it would be made without
    // it. A tagged song keeps its tag (its size stays the one planned); one that was tagged
    // for levelling alone is copied as it is. The fingerprint stays the decision's, so the
    // song isn't tried again at every run.
    ShapeDecision Unlevelled(ShapeDecision decision, std::uint64_t sourceBytes) const;

    // How many pictures were decoded for covers so far.
    int coverDecodes() const { return shrinker_ ? shrinker_->decodes() : 0; }

  private:
    // `tags` as the options want them on the card: covers, transliteration, ReplayGain.
    TagValues Shaped(TagValues tags, const std::string& path, ShapeDecision& decision);
    // The tagged copy of an MP3: the player's tag, or the source's own less its ReplayGain.
    TagExpected<TaggedMp3> LayOut(int fd, const std::string& path, ShapeDecision& decision);
    ShapeDecision Converted(int fd, const std::string& path, const convert::AudioFacts& facts,
                            int kbps, bool resampled);

    const ShapeOptions options_;
    const std::unique_ptr<CoverShrinker> shrinker_;  // with shrunk covers
};

}  // namespace trekvoz::media
