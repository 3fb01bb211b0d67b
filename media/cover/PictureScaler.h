#pragma once

#include "media/convert/Ffmpeg.h"
#include "media/cover/PictureSize.h"

namespace trekvoz::media {

// `picture` at `size` in full-range YUV 4:2:0, the JPEG encoder's input, its transparent parts
// laid on white; null when FFmpeg can't scale it.
convert::ff::Frame ScalePicture(convert::ff::Frame picture, PictureSize size);

}  // namespace trekvoz::media
