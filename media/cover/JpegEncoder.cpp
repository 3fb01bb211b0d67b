#include "media/cover/JpegEncoder.h"

#include "convert/Ffmpeg.h"

namespace trekvoz::media {
namespace ff = convert::ff;
namespace {

// FFmpeg's MJPEG encoder quantises with MPEG-1's intra matrix times qscale / 8.
constexpr int kQscale = 3;

ff::Codec OpenEncoder(const AVFrame& picture) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    ff::Codec context(avcodec_alloc_context3(codec));
    if (codec == nullptr || !context) return nullptr;
    context->width = picture.width;
    context->height = picture.height;
    context->pix_fmt = static_cast<AVPixelFormat>(picture.format);
    context->color_range = AVCOL_RANGE_JPEG;
    context->time_base = {1, 1};
    context->sample_aspect_ratio = {1, 1};  // a JFIF header is written only with an aspect
    context->flags |= AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_BITEXACT;  // BITEXACT: no comment
    context->global_quality = kQscale * FF_QP2LAMBDA;
    context->thread_count = 1;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return context;
}

}  // namespace

std::optional<std::string> EncodeJpeg(AVFrame& picture) {
    const ff::Codec encoder = OpenEncoder(picture);
    const ff::Packet packet(av_packet_alloc());
    if (!encoder || !packet) return std::nullopt;
    picture.quality = encoder->global_quality;
    picture.pts = 0;
    if (avcodec_send_frame(encoder.get(), &picture) < 0 ||
        avcodec_send_frame(encoder.get(), nullptr) < 0 ||
        avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(packet->data),
                       static_cast<std::size_t>(packet->size));
}

}  // namespace trekvoz::media
