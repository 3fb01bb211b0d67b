#pragma once

#include <optional>
#include <string_view>

#include "media/convert/Ffmpeg.h"

namespace trekvoz::media {

// A picture as FFmpeg decoded it, and whether its bytes are what every player shows already.
struct DecodedPicture {
    convert::ff::Frame frame;
    bool baselineJpeg = false;  // a JPEG of one sequential scan (SOF0), not a progressive one
};

// Decodes a JPEG or PNG held in memory, whatever its tag or file name claims it is; nothing
// when it is neither, or damaged, or claims more pixels than any cover has.
std::optional<DecodedPicture> DecodePicture(std::string_view bytes);

}  // namespace trekvoz::media
