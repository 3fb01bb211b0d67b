#pragma once

#include <string_view>

#include "media/cover/CoverError.h"
#include "media/cover/FolderPictures.h"
#include "media/cover/ShrunkCovers.h"
#include "media/tags/TagValues.h"

namespace trekvoz::media {

// The covers of a run that makes them smaller («Уменьшить»), shared by the threads that make
// its songs: each song's picture found and shrunk, every distinct picture once.
class CoverShrinker final {
  public:
    explicit CoverShrinker(int longestSide) : shrunk_(longestSide) {}

    // The cover of the song at `songPath` whose tag holds the picture `embedded` (as
    // TagValues::Cover() chooses it: the front cover, else the first; null for none): that
    // picture, else its folder's picture file, shrunk. Null when the song has neither; an
    // error when the picture found can't be read or decoded (the song then gets no cover).
    CoverExpected<ShrunkCovers::Cover> CoverOf(const TagPicture* embedded,
                                               std::string_view songPath);

    // How many pictures were decoded so far.
    int decodes() const { return shrunk_.decodes(); }

  private:
    FolderPictures folders_;
    ShrunkCovers shrunk_;
};

}  // namespace trekvoz::media
