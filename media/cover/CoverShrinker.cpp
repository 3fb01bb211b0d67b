#include "media/cover/CoverShrinker.h"

#include <string>

#include "platform/system/PathParts.h"

namespace trekvoz::media {

CoverExpected<ShrunkCovers::Cover> CoverShrinker::CoverOf(const TagPicture* embedded,
                                                          std::string_view songPath) {
    if (embedded != nullptr && !embedded->bytes.empty()) return shrunk_.Shrink(embedded->bytes);
    const std::optional<std::string> file =
        folders_.PictureIn(std::string(platform::PathPart(songPath)));
    if (!file) return ShrunkCovers::Cover();
    const CoverExpected<std::string> picture = ReadPictureFile(*file);
    if (!picture.ok()) return picture.error();
    CoverExpected<ShrunkCovers::Cover> cover = shrunk_.Shrink(*picture);
    if (!cover.ok()) return CoverError(cover.error().cause, *file);
    return cover;
}

}  // namespace trekvoz::media
