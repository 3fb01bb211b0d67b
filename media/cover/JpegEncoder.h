#pragma once

#include <optional>
#include <string>

extern "C" {
struct AVFrame;
}

namespace trekvoz::media {

// The picture (full-range YUV 4:2:0; its quality and time are set here) as a baseline JPEG with a
// JFIF header and no comment, at the quality set for covers; nothing when FFmpeg can't encode it.
std::optional<std::string> EncodeJpeg(AVFrame& picture);

}  // namespace trekvoz::media
