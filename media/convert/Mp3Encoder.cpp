#include "media/convert/Mp3Encoder.h"

#include <algorithm>

#include "media/convert/Mp3Muxer.h"

namespace trekvoz::convert {
namespace {

AVSampleFormat PreferredFormat(const AVCodec& codec) {
    if (codec.sample_fmts == nullptr) return AV_SAMPLE_FMT_FLTP;
    for (const AVSampleFormat* format = codec.sample_fmts; *format != AV_SAMPLE_FMT_NONE; ++format)
        if (*format == AV_SAMPLE_FMT_FLTP) return *format;
    return codec.sample_fmts[0];
}

ff::Frame AudioFrame(const AVCodecContext& codec, int samples) {
    ff::Frame frame(av_frame_alloc());
    if (!frame) return nullptr;
    frame->format = codec.sample_fmt;
    frame->sample_rate = codec.sample_rate;
    frame->nb_samples = samples;
    if (av_channel_layout_copy(&frame->ch_layout, &codec.ch_layout) < 0 ||
        av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    return frame;
}

}  // namespace

bool Mp3Encoder::Open(int rate, int channels, int kbps, const std::optional<SongTags>& tags,
                      AVIOContext* io) {
    const AVCodec* codec = avcodec_find_encoder_by_name("libmp3lame");
    if (codec == nullptr) return false;
    encoder_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    if (!encoder_ || !packet_) return false;
    encoder_->sample_rate = rate;
    encoder_->sample_fmt = PreferredFormat(*codec);
    encoder_->bit_rate = static_cast<std::int64_t>(kbps) * 1000;
    encoder_->time_base = {1, rate};
    av_channel_layout_default(&encoder_->ch_layout, channels);
    // Constant rate (no quality scale is set), joint stereo, LAME's default quality.
    av_opt_set_int(encoder_->priv_data, "joint_stereo", 1, 0);
    if (avcodec_open2(encoder_.get(), codec, nullptr) < 0) return false;

    queue_.reset(av_audio_fifo_alloc(encoder_->sample_fmt, channels, encoder_->frame_size));
    muxer_ = MakeMp3Muxer(tags, io);
    if (!queue_ || !muxer_) return false;
    AVStream& stream = *muxer_->streams[0];
    stream.time_base = encoder_->time_base;
    if (avcodec_parameters_from_context(stream.codecpar, encoder_.get()) < 0) return false;
    return WriteMp3Header(*muxer_, tags.has_value()) >= 0;
}

bool Mp3Encoder::MatchResampler(const AVFrame& decoded) {
    AVChannelLayout layout{};
    if (decoded.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, decoded.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&layout, &decoded.ch_layout) < 0)
        return false;
    if (resampler_ && decoded.sample_rate == inRate_ && decoded.format == inFormat_ &&
        av_channel_layout_compare(&layout, &inLayout_) == 0) {
        av_channel_layout_uninit(&layout);
        return true;
    }
    // The stream changed its shape: what the old resampler holds goes out first.
    if (resampler_ && !Resample(nullptr)) {
        av_channel_layout_uninit(&layout);
        return false;
    }
    av_channel_layout_uninit(&inLayout_);
    inLayout_ = layout;
    inRate_ = decoded.sample_rate;
    inFormat_ = decoded.format;
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(
        &raw, &encoder_->ch_layout, encoder_->sample_fmt, encoder_->sample_rate, &inLayout_,
        static_cast<AVSampleFormat>(inFormat_), inRate_, 0, nullptr);
    resampler_.reset(raw);
    return made >= 0 && swr_init(resampler_.get()) >= 0;
}

bool Mp3Encoder::Resample(const AVFrame* decoded) {
    const int in = decoded ? decoded->nb_samples : 0;
    const int room = swr_get_out_samples(resampler_.get(), in);
    if (room <= 0) return room == 0;
    ff::Frame out = AudioFrame(*encoder_, room);
    if (!out) return false;
    const int made = swr_convert(
        resampler_.get(), out->data, room,
        decoded ? const_cast<const std::uint8_t**>(decoded->extended_data) : nullptr, in);
    if (made < 0) return false;
    ApplyGain(*out, made);
    return av_audio_fifo_write(queue_.get(), reinterpret_cast<void**>(out->data), made) == made;
}

bool Mp3Encoder::SetGain(double gain) {
    gain_ = static_cast<float>(gain);
    return gain == 1 || encoder_->sample_fmt == AV_SAMPLE_FMT_FLTP;
}

void Mp3Encoder::ApplyGain(AVFrame& frame, int samples) const {
    if (gain_ == 1) return;
    for (int channel = 0; channel < frame.ch_layout.nb_channels; ++channel) {
        auto* plane = reinterpret_cast<float*>(frame.extended_data[channel]);
        std::transform(plane, plane + samples, plane, [&](float sample) { return sample * gain_; });
    }
}

bool Mp3Encoder::Feed(const AVFrame& decoded) {
    if (decoded.nb_samples <= 0) return true;
    return MatchResampler(decoded) && Resample(&decoded) && EncodeQueued(false);
}

bool Mp3Encoder::EncodeQueued(bool all) {
    const int frameSize = encoder_->frame_size;
    while (av_audio_fifo_size(queue_.get()) >= frameSize ||
           (all && av_audio_fifo_size(queue_.get()) > 0)) {
        const int samples = std::min(frameSize, av_audio_fifo_size(queue_.get()));
        ff::Frame frame = AudioFrame(*encoder_, samples);
        if (!frame || av_audio_fifo_read(queue_.get(), reinterpret_cast<void**>(frame->data),
                                         samples) != samples)
            return false;
        frame->pts = fed_;
        fed_ += samples;
        if (!Send(frame.get())) return false;
    }
    return true;
}

bool Mp3Encoder::Send(const AVFrame* frame) {
    if (avcodec_send_frame(encoder_.get(), frame) < 0) return false;
    while (true) {
        const int code = avcodec_receive_packet(encoder_.get(), packet_.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return false;
        av_packet_rescale_ts(packet_.get(), encoder_->time_base, muxer_->streams[0]->time_base);
        packet_->stream_index = 0;
        if (av_interleaved_write_frame(muxer_.get(), packet_.get()) < 0) return false;
    }
}

bool Mp3Encoder::Finish() {
    if (resampler_ && !Resample(nullptr)) return false;
    return EncodeQueued(true) && Send(nullptr) && av_write_trailer(muxer_.get()) >= 0;
}

}  // namespace trekvoz::convert
