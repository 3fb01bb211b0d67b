#include "media/cover/PictureDecoder.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace trekvoz::media {
namespace ff = convert::ff;
namespace {

// Far more than any cover has (3000 × 3000 is 9 million): a PNG of a few kilobytes that claims
// more would have FFmpeg allocate up to a gigabyte before it finds the data missing.
constexpr std::int64_t kMaxPixels = 40'000'000;

// A packet of its own, with the zeroed padding FFmpeg's decoders may read past the data.
ff::Packet PacketOf(std::string_view bytes) {
    if (bytes.size() > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return nullptr;
    ff::Packet packet(av_packet_alloc());
    if (!packet || av_new_packet(packet.get(), static_cast<int>(bytes.size())) < 0) return nullptr;
    std::memcpy(packet->data, bytes.data(), bytes.size());
    return packet;
}

std::optional<DecodedPicture> DecodeAs(AVCodecID codecId, const AVPacket& packet) {
    const AVCodec* codec = avcodec_find_decoder(codecId);
    ff::Codec context(avcodec_alloc_context3(codec));
    if (codec == nullptr || !context) return std::nullopt;
    context->thread_count = 1;  // pictures are decoded one at a time, on the caller's thread
    context->max_pixels = kMaxPixels;
    context->err_recognition = AV_EF_EXPLODE;  // a damaged picture is refused, not patched grey
    DecodedPicture picture{ff::Frame(av_frame_alloc())};
    if (!picture.frame || avcodec_open2(context.get(), codec, nullptr) < 0 ||
        avcodec_send_packet(context.get(), &packet) < 0 ||
        avcodec_send_packet(context.get(), nullptr) < 0 ||
        avcodec_receive_frame(context.get(), picture.frame.get()) < 0)
        return std::nullopt;
    picture.baselineJpeg =
        codecId == AV_CODEC_ID_MJPEG && context->profile == FF_PROFILE_MJPEG_HUFFMAN_BASELINE_DCT;
    return picture;
}

}  // namespace

std::optional<DecodedPicture> DecodePicture(std::string_view bytes) {
    const ff::Packet packet = PacketOf(bytes);
    if (!packet) return std::nullopt;
    // PNG first: its decoder refuses anything without its signature at once, while the JPEG
    // decoder looks for its markers wherever they are.
    for (const AVCodecID codec : {AV_CODEC_ID_PNG, AV_CODEC_ID_MJPEG})
        if (auto picture = DecodeAs(codec, *packet)) return picture;
    return std::nullopt;
}

}  // namespace trekvoz::media
