#include "media/cover/JpegEncoder.h"

#include "media/convert/Ffmpeg.h"

namespace trekvoz::media {
namespace ff = convert::ff;
namespace {

// FFmpeg's MJPEG encoder quantises with MPEG-1's intra matrix times qscale / 8, not with
// libjpeg's tables scaled by a quality, so the qscale was chosen by PSNR against libjpeg's
// quality 85 (cjpeg -quality 85, 4:2:0) on two photographs and a diagram at 500 and 300 px:
// qscale 4 is at most 0.25 dB below it (up to 2 dB above on the photographs) in files 10-25 %
// smaller; 3 gives quality 85's size at 1-3 dB more, 5 falls up to 1.6 dB short.
constexpr int kQscale = 4;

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
