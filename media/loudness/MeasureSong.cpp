#include "media/loudness/MeasureSong.h"

#include <optional>
#include <span>

#include "media/convert/Ffmpeg.h"
#include "media/convert/FfmpegLog.h"
#include "media/convert/Mp3Size.h"
#include "media/convert/SourceReader.h"
#include "media/loudness/LoudnessMeter.h"

namespace trekvoz::media::loudness {
namespace {

namespace ff = convert::ff;

// Decoded frames of any sample format and channel layout, as interleaved float in the
// measure's channels and rate.
class Interleaver final {
  public:
    Interleaver(int channels, int rate)
        : resampler_(swr_alloc()), out_(av_frame_alloc()), channels_(channels), rate_(rate) {}

    // The samples of `frame`, or of what the resampler still holds when it is null.
    std::optional<std::span<const float>> Convert(const AVFrame* frame) {
        if (!resampler_ || !out_) return std::nullopt;
        ff::Frame in;
        if (frame != nullptr && !(in = WithKnownLayout(*frame))) return std::nullopt;
        int converted = ConvertInto(in.get());
        // The stream changed its shape: a closed resampler sets itself up for the new one.
        if (converted == AVERROR_INPUT_CHANGED) {
            swr_close(resampler_.get());
            converted = ConvertInto(in.get());
        }
        if (converted < 0) return std::nullopt;
        const auto* data = reinterpret_cast<const float*>(out_->data[0]);
        return std::span(data, static_cast<std::size_t>(out_->nb_samples * channels_));
    }

  private:
    // Into a fresh output frame, which the resampler sizes itself.
    int ConvertInto(const AVFrame* in) {
        av_frame_unref(out_.get());
        out_->format = AV_SAMPLE_FMT_FLT;
        out_->sample_rate = rate_;
        av_channel_layout_default(&out_->ch_layout, channels_);
        return swr_convert_frame(resampler_.get(), out_.get(), in);
    }

    // A reference to `frame`, whose layout names its channels: some decoders leave it unnamed.
    static ff::Frame WithKnownLayout(const AVFrame& frame) {
        ff::Frame in(av_frame_alloc());
        if (!in || av_frame_ref(in.get(), &frame) < 0) return nullptr;
        if (in->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int channels = in->ch_layout.nb_channels;
            av_channel_layout_uninit(&in->ch_layout);
            av_channel_layout_default(&in->ch_layout, channels);
        }
        return in;
    }

    ff::Resampler resampler_;
    ff::Frame out_;
    int channels_;
    int rate_;
};

// Feeds what a song decodes to into the meter, both made for its first frame.
struct Measure {
    std::optional<Interleaver> interleaver;
    std::optional<LoudnessMeter> meter;
    bool failed = false;

    bool Add(const AVFrame* frame) {
        if (!meter) {
            const int channels = convert::OutputChannels(frame->ch_layout.nb_channels);
            interleaver.emplace(channels, frame->sample_rate);
            meter = LoudnessMeter::Make(channels, frame->sample_rate);
        }
        const auto samples = meter ? interleaver->Convert(frame) : std::nullopt;
        failed = !samples || !meter->Add(*samples);
        return !failed;
    }
};

LevelError DecodeError(const convert::ConvertError& error) {
    if (error.cause == convert::ConvertCause::Stopped) return {LevelCause::Stopped};
    return {LevelCause::Undecodable, convert::CauseText(error)};
}

}  // namespace

LevelExpected<Loudness> MeasureSong(const std::string& path, const std::stop_token& stop) {
    convert::LogCapture log;
    auto reader = convert::SourceReader::OpenFile(path, stop);
    if (!reader.ok()) return DecodeError(reader.error());
    Measure measure;
    const auto tally = (*reader)->Decode(
        [&](const AVFrame& frame) { return !stop.stop_requested() && measure.Add(&frame); });
    if (stop.stop_requested()) return LevelError{LevelCause::Stopped};
    if (!tally.ok()) return DecodeError(tally.error());
    if (measure.failed || !measure.meter || !measure.Add(nullptr))
        return LevelError{LevelCause::Undecodable};
    const auto loudness = measure.meter->Result();
    if (!loudness) return LevelError{LevelCause::Silent};
    return *loudness;
}

}  // namespace trekvoz::media::loudness
