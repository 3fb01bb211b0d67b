#pragma once

#include <cstdint>
#include <optional>

#include "media/convert/Ffmpeg.h"
#include "media/convert/SongTags.h"

namespace trekvoz::convert {

// Decoded audio in, MP3 out through `io`: resampled to the output rate, mixed to mono or
// stereo, cut into the encoder's frames, encoded by LAME at a constant rate in joint stereo.
class Mp3Encoder final {
  public:
    Mp3Encoder() = default;
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;
    ~Mp3Encoder() { av_channel_layout_uninit(&inLayout_); }

    // Opens the encoder and writes the header, with `tags` as its ID3v2 tag, or none; false
    // when FFmpeg refuses.
    bool Open(int rate, int channels, int kbps, const std::optional<SongTags>& tags,
              AVIOContext* io);
    // Scales every sample fed from now on by `gain`, in amplitude; false when the encoder
    // takes no float samples to scale.
    bool SetGain(double gain);
    bool Feed(const AVFrame& decoded);
    // Flushes the resampler and the encoder and writes the trailer (the LAME/Xing frame).
    bool Finish();

    std::int64_t samplesFed() const { return fed_; }

  private:
    bool Resample(const AVFrame* decoded);
    void ApplyGain(AVFrame& frame, int samples) const;
    bool MatchResampler(const AVFrame& decoded);
    // Encodes what the queue holds in whole frames; with `all`, the short rest too.
    bool EncodeQueued(bool all);
    bool Send(const AVFrame* frame);

    ff::Codec encoder_;
    ff::Output muxer_;
    ff::Resampler resampler_;
    ff::Fifo queue_;
    ff::Packet packet_;
    // What the resampler was made for.
    int inRate_ = 0;
    int inFormat_ = -1;
    AVChannelLayout inLayout_{};
    std::int64_t fed_ = 0;
    float gain_ = 1;
};

}  // namespace trekvoz::convert
