#include "tests/media/convert/SongFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

#include "media/convert/Ffmpeg.h"
#include "tests/support/TempDir.h"

namespace trekvoz::testing {

using namespace convert;

SongSpec SongOf(const char* muxer, const char* encoder, double seconds) {
    SongSpec spec;
    spec.muxer = muxer;
    spec.encoder = encoder;
    spec.seconds = seconds;
    return spec;
}

bool WriteSong(const std::string& path, const SongSpec& spec) {
    const bool written = WriteSongFile(path, spec);
    if (!written) ADD_FAILURE() << "could not write " << path << " with " << spec.encoder;
    return written;
}

std::int64_t DecodedSamples(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return -1;
    ff::Input input(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return -1;
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0) return -1;
    ff::Codec decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), raw->streams[index]->codecpar);
    decoder->pkt_timebase = raw->streams[index]->time_base;
    // As the program's own decoders: no threads of FFmpeg's under ThreadSanitizer.
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return -1;
    ff::Packet packet(av_packet_alloc());
    ff::Frame frame(av_frame_alloc());
    std::int64_t samples = 0;
    const auto drain = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            samples += frame->nb_samples;
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == index) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        drain();
    }
    avcodec_send_packet(decoder.get(), nullptr);
    drain();
    return samples;
}

void ClaimFlacSamples(const std::string& path, std::uint64_t samples) {
    // STREAMINFO, the first block after "fLaC" and its 4-byte header, keeps the count in the
    // low 36 bits of its bytes 10 to 17.
    std::string bytes = TempDir::read(path);
    ASSERT_EQ(bytes.substr(0, 4), "fLaC");
    std::uint64_t field = 0;
    for (std::size_t i = 18; i < 26; ++i) field = field << 8 | static_cast<std::uint8_t>(bytes[i]);
    field = (field & ~((std::uint64_t{1} << 36) - 1)) | samples;
    for (std::size_t i = 25; i >= 18; --i, field >>= 8) bytes[i] = static_cast<char>(field & 0xFF);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string OnePixelPng() {
    const char png[] =
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde"
        "\0\0\0\x0cIDATx\x9c"
        "c\xf8\xcf\xc0\0\0\x03\x01\x01\0\xc9\xfe\x92\xef"
        "\0\0\0\0IEND\xae"
        "B`\x82";
    return {png, sizeof png - 1};
}

}  // namespace trekvoz::testing
