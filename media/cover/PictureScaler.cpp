#include "media/cover/PictureScaler.h"

extern "C" {
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <memory>

namespace trekvoz::media {
namespace ff = convert::ff;
namespace {

struct ScalerFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
using Scaler = std::unique_ptr<SwsContext, ScalerFreer>;

constexpr AVPixelFormat kJpegInput = AV_PIX_FMT_YUV420P;

bool HasAlpha(const AVFrame& picture) {
    const AVPixFmtDescriptor* format =
        av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
    return format != nullptr && (format->flags & AV_PIX_FMT_FLAG_ALPHA) != 0;
}

// Both ends at full range: JPEG and PNG pictures are full range, grey ones too (libswscale
// takes grey for limited range unless told), and so must the JPEG encoder's input be.
bool SetFullRange(SwsContext& scaler) {
    const int* bt601 = sws_getCoefficients(SWS_CS_ITU601);
    return sws_setColorspaceDetails(&scaler, bt601, 1, bt601, 1, 0, 1 << 16, 1 << 16) >= 0;
}

ff::Frame Convert(const AVFrame& from, AVPixelFormat format, PictureSize size) {
    Scaler scaler(sws_getContext(from.width, from.height, static_cast<AVPixelFormat>(from.format),
                                 size.width, size.height, format, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr));
    ff::Frame to(av_frame_alloc());
    if (!scaler || !to || !SetFullRange(*scaler)) return nullptr;
    to->format = format;
    to->width = size.width;
    to->height = size.height;
    if (format == kJpegInput) to->color_range = AVCOL_RANGE_JPEG;
    if (av_frame_get_buffer(to.get(), 0) < 0 || sws_scale(scaler.get(), from.data, from.linesize, 0,
                                                          from.height, to->data, to->linesize) < 0)
        return nullptr;
    return to;
}

// PNG's alpha is straight, not premultiplied: each colour is mixed with white by its opacity.
void LayOnWhite(AVFrame& rgba) {
    for (int y = 0; y < rgba.height; ++y) {
        std::uint8_t* pixel = rgba.data[0] + static_cast<std::ptrdiff_t>(y) * rgba.linesize[0];
        for (int x = 0; x < rgba.width; ++x, pixel += 4) {
            const int opacity = pixel[3];
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(
                    (pixel[c] * opacity + 255 * (255 - opacity) + 127) / 255);
            pixel[3] = 255;
        }
    }
}

// The picture with its transparency laid on white, at its own size: before the scaling, so
// the colour of transparent pixels (often black) never bleeds into the edges.
ff::Frame Opaque(ff::Frame picture) {
    if (picture->format != AV_PIX_FMT_RGBA) {
        picture = Convert(*picture, AV_PIX_FMT_RGBA, {picture->width, picture->height});
        if (!picture) return nullptr;
    } else if (av_frame_make_writable(picture.get()) < 0) {
        return nullptr;
    }
    LayOnWhite(*picture);
    return picture;
}

}  // namespace

ff::Frame ScalePicture(ff::Frame picture, PictureSize size) {
    if (HasAlpha(*picture)) picture = Opaque(std::move(picture));
    if (!picture) return nullptr;
    return Convert(*picture, kJpegInput, size);
}

}  // namespace trekvoz::media
