#include "tests/media/loudness/CheckedDecode.h"

#include "media/convert/Ffmpeg.h"
#include "media/convert/FfmpegLog.h"

namespace trekvoz::testing {

using namespace convert;

CheckedDecode DecodeCheckingCrc(const std::string& path) {
    LogCapture log;  // the mismatches FFmpeg reports stay out of the test's output
    CheckedDecode decode;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return decode;
    ff::Input input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return decode;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0) return decode;
    ff::Codec decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), raw->streams[index]->codecpar);
    decoder->thread_count = 1;
    ff::Options options;
    options.Set("err_detect", "crccheck+explode");
    if (avcodec_open2(decoder.get(), codec, options.get()) < 0) return decode;
    decode.opened = true;
    ff::Packet packet(av_packet_alloc());
    ff::Frame frame(av_frame_alloc());
    const auto drain = [&] {
        while (true) {
            const int code = avcodec_receive_frame(decoder.get(), frame.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return;
            if (code < 0) {
                ++decode.failed;
                return;
            }
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == index) {
            ++decode.packets;
            if (avcodec_send_packet(decoder.get(), packet.get()) < 0) ++decode.failed;
            drain();
        }
        av_packet_unref(packet.get());
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return decode;
}

}  // namespace trekvoz::testing
