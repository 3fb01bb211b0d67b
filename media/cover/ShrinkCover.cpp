#include "media/cover/ShrinkCover.h"

#include <algorithm>

#include "media/convert/FfmpegLog.h"
#include "media/cover/JpegEncoder.h"
#include "media/cover/PictureDecoder.h"
#include "media/cover/PictureScaler.h"

namespace trekvoz::media {

CoverExpected<std::string> ShrinkCover(std::string_view picture, int longestSide) {
    const convert::LogCapture log;  // FFmpeg's complaints about a damaged picture go nowhere
    std::optional<DecodedPicture> decoded = DecodePicture(picture);
    if (!decoded) return CoverError(CoverCause::Undecodable);
    const PictureSize size{decoded->frame->width, decoded->frame->height};
    const PictureSize fitted =
        FitWithin(size, std::clamp(longestSide, kSmallestCoverSide, kLargestCoverSide));
    if (decoded->baselineJpeg && fitted == size) return std::string(picture);
    const convert::ff::Frame scaled = ScalePicture(std::move(decoded->frame), fitted);
    std::optional<std::string> jpeg = scaled ? EncodeJpeg(*scaled) : std::nullopt;
    if (!jpeg) return CoverError(CoverCause::NotShrunk);
    return std::move(*jpeg);
}

}  // namespace trekvoz::media
