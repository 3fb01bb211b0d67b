#include "tests/media/convert/SongWriter.h"

#include <cmath>
#include <cstring>

#include "media/convert/Ffmpeg.h"

namespace trekvoz::testing {

using namespace convert;

namespace {

AVSampleFormat FormatFor(const AVCodec& codec, int bits) {
    const AVSampleFormat* formats = codec.sample_fmts;
    if (formats == nullptr) return AV_SAMPLE_FMT_S16;
    const AVSampleFormat wanted = bits == 24 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = formats; bits != 0 && *f != AV_SAMPLE_FMT_NONE; ++f)
        if (av_get_packed_sample_fmt(*f) == wanted) return *f;
    return formats[0];
}

// Noise over a few tones: every channel different, never silent.
double Sample(std::uint32_t& seed, std::int64_t index, int channel, int rate) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<double>(seed >> 8) / (1u << 24) - 0.5;
    const double tone =
        std::sin(2 * M_PI * (220.0 + 110 * channel) * static_cast<double>(index) / rate);
    return 0.3 * noise + 0.3 * tone;
}

void Fill(AVFrame& frame, std::int64_t first, std::uint32_t& seed) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format);
    const int channels = frame.ch_layout.nb_channels;
    const AVSampleFormat packed = av_get_packed_sample_fmt(format);
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            const double value = Sample(seed, first + i, c, frame.sample_rate);
            const int slot = planar ? i : i * channels + c;
            std::uint8_t* plane = frame.extended_data[planar ? c : 0];
            switch (packed) {
                case AV_SAMPLE_FMT_S16:
                    reinterpret_cast<std::int16_t*>(plane)[slot] =
                        static_cast<std::int16_t>(value * 32767);
                    break;
                case AV_SAMPLE_FMT_S32:
                    reinterpret_cast<std::int32_t*>(plane)[slot] =
                        static_cast<std::int32_t>(value * 8388607) * 256;
                    break;
                case AV_SAMPLE_FMT_FLT:
                    reinterpret_cast<float*>(plane)[slot] = static_cast<float>(value);
                    break;
                case AV_SAMPLE_FMT_DBL:
                    reinterpret_cast<double*>(plane)[slot] = value;
                    break;
                default:
                    std::memset(plane, 0, 1);
            }
        }
    }
}

bool Write(AVFormatContext& muxer, AVCodecContext& encoder, AVStream& stream, const AVFrame* frame,
           const SongSpec& spec, int& index) {
    if (avcodec_send_frame(&encoder, frame) < 0) return false;
    ff::Packet packet(av_packet_alloc());
    while (true) {
        const int code = avcodec_receive_packet(&encoder, packet.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return false;
        if (spec.spoil) spec.spoil(*packet, index);
        ++index;
        av_packet_rescale_ts(packet.get(), encoder.time_base, stream.time_base);
        packet->stream_index = stream.index;
        if (av_interleaved_write_frame(&muxer, packet.get()) < 0) return false;
    }
}

bool WriteCover(AVFormatContext& muxer, std::size_t bytes) {
    AVStream* cover = muxer.streams[1];
    ff::Packet packet(av_packet_alloc());
    if (av_new_packet(packet.get(), static_cast<int>(bytes)) < 0) return false;
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < bytes; ++i)
        packet->data[i] = static_cast<std::uint8_t>((seed = seed * 69069u + 1) >> 24);
    const std::uint8_t jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
    std::memcpy(packet->data, jpeg, sizeof jpeg);
    packet->stream_index = cover->index;
    packet->flags |= AV_PKT_FLAG_KEY;
    return av_interleaved_write_frame(&muxer, packet.get()) >= 0;
}

}  // namespace

bool WriteSongFile(const std::string& path, const SongSpec& spec) {
    const AVCodec* codec = avcodec_find_encoder_by_name(spec.encoder);
    if (codec == nullptr) return false;
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, spec.muxer, path.c_str()) < 0) return false;
    ff::Output muxer(raw);
    ff::Codec encoder(avcodec_alloc_context3(codec));
    encoder->sample_rate = spec.rate;
    encoder->sample_fmt = FormatFor(*codec, spec.sampleBits);
    if (spec.sampleBits == 24) encoder->bits_per_raw_sample = 24;
    encoder->time_base = {1, spec.rate};
    av_channel_layout_default(&encoder->ch_layout, spec.channels);
    if (spec.bitRate > 0) encoder->bit_rate = spec.bitRate;
    if (spec.vbrQuality >= 0) {
        encoder->flags |= AV_CODEC_FLAG_QSCALE;
        encoder->global_quality = FF_QP2LAMBDA * spec.vbrQuality;
    }
    if (muxer->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder.get(), codec, nullptr) < 0) return false;

    AVStream* stream = avformat_new_stream(muxer.get(), nullptr);
    if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, encoder.get()) < 0)
        return false;
    stream->time_base = encoder->time_base;
    for (const auto& [key, value] : spec.tags) {
        av_dict_set(&muxer->metadata, key.c_str(), value.c_str(), 0);
        av_dict_set(&stream->metadata, key.c_str(), value.c_str(), 0);
    }
    if (spec.coverBytes > 0) {
        AVStream* cover = avformat_new_stream(muxer.get(), nullptr);
        cover->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        cover->codecpar->codec_id = AV_CODEC_ID_MJPEG;
        cover->codecpar->width = 600;
        cover->codecpar->height = 600;
        cover->disposition = AV_DISPOSITION_ATTACHED_PIC;
    }
    if (avio_open(&muxer->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    struct IoCloser {
        AVFormatContext& muxer;
        ~IoCloser() { avio_closep(&muxer.pb); }
    } closer{*muxer};
    ff::Options options;
    if (!spec.infoFrame) options.Set("write_xing", "0");
    if (avformat_write_header(muxer.get(), options.get()) < 0) return false;
    if (spec.coverBytes > 0 && !WriteCover(*muxer, spec.coverBytes)) return false;

    const auto total = static_cast<std::int64_t>(std::llround(spec.seconds * spec.rate));
    const int frameSize = encoder->frame_size > 0 ? encoder->frame_size : 1024;
    std::uint32_t seed = spec.seed;
    int index = 0;
    // An encoder that takes only whole frames gets a whole last one.
    const bool shortLast = (codec->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME |
                                                   AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) != 0 ||
                           encoder->frame_size == 0;
    for (std::int64_t done = 0; done < total;) {
        ff::Frame frame(av_frame_alloc());
        frame->nb_samples = shortLast
                                ? static_cast<int>(std::min<std::int64_t>(frameSize, total - done))
                                : frameSize;
        frame->format = encoder->sample_fmt;
        frame->sample_rate = spec.rate;
        av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
        if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
        Fill(*frame, done, seed);
        frame->pts = done;
        done += frame->nb_samples;
        if (!Write(*muxer, *encoder, *stream, frame.get(), spec, index)) return false;
    }
    return Write(*muxer, *encoder, *stream, nullptr, spec, index) &&
           av_write_trailer(muxer.get()) >= 0;
}

}  // namespace trekvoz::testing
