#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>

#include "media/convert/ConvertError.h"
#include "media/convert/Ffmpeg.h"

namespace trekvoz::convert {

// How far FFmpeg may look into an input before it decides; 0 keeps FFmpeg's own figure.
struct InputLimits {
    std::int64_t probeBytes = 0;
    std::int64_t analyzeMicroseconds = 0;
};

// What decoding a song met.
struct DecodeTally {
    std::int64_t samples = 0;  // decoded, at the source's rate
    // Of the length the song should have, what was not decoded: the headers' length (or,
    // for a cut file, where it ends) less the length decoded, and no less than the length of
    // the packets the decoder refused.
    double lostSeconds = 0;
    std::int64_t refused = 0;  // packets the decoder refused
    bool cutShort = false;     // the file ends well before the length its headers give
    bool cutBySink = false;    // the sink asked to end early
};

class SourceIo;

// One song opened for reading: its container, its audio stream and that stream's decoder.
// FFmpeg reads through the program's own I/O and opens no file itself. A stop is answered at
// the next read, and between reads through FFmpeg's interrupt callback.
class SourceReader final {
  public:
    static ConvertExpected<std::unique_ptr<SourceReader>> OpenFile(const std::string& path,
                                                                   std::stop_token stop);
    // Reads from `bytes`, which must outlive the reader.
    static ConvertExpected<std::unique_ptr<SourceReader>> OpenMemory(
        std::span<const std::uint8_t> bytes, InputLimits limits, std::stop_token stop);

    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;
    ~SourceReader();

    const AVFormatContext& format() const { return *format_; }
    const AVStream& stream() const { return *format_->streams[streamIndex_]; }
    const AVCodecContext& decoder() const { return *decoder_; }
    // The length the headers give (or FFmpeg estimates), in seconds; 0 when none.
    double HeaderSeconds() const;
    bool LengthEstimated() const;

    // Decodes to the end, handing each frame to `sink` (false ends early). The stop is tested
    // between packets. Fails when the first packets all fail or too much audio is lost.
    using FrameSink = std::function<bool(const AVFrame&)>;
    ConvertExpected<DecodeTally> Decode(const FrameSink& sink);

  private:
    struct Memory;
    SourceReader(std::stop_token stop);
    // `name` only helps the probe, by its extension, as a path would.
    ConvertExpected<bool> Open(AVIOContext* io, const char* name, InputLimits limits);
    static int Interrupted(void* self);
    // Refuses every open: a playlist-like format (HLS, concat, a reference in an MP4) reads
    // nothing but the song's own file.
    static int NoOtherFile(AVFormatContext* context, AVIOContext** io, const char* url, int flags,
                           AVDictionary** options);
    // Hands every frame the decoder has ready to the sink; false when a frame failed.
    bool Drain(const FrameSink& sink, DecodeTally& tally, bool& sinkDone);
    // What the packets of a song showed on the way through it.
    struct PacketWalk {
        int decoded = 0;  // packets decoded; the others are the tally's refused ones
        double refusedSeconds = 0;
        double lastSeconds = 0;  // the length of the last packet that told one
        bool lastRefused = false;
        std::optional<double> reached;  // where the last packet with a time ends
    };
    // The song's loss, once decoded to its end: too much of it, or only refusals, fail it.
    ConvertExpected<DecodeTally> Judge(DecodeTally tally, PacketWalk walk) const;

    std::stop_token stop_;
    // The input, one of the two; before the format, which reads it until it is closed.
    std::unique_ptr<SourceIo> file_;
    std::unique_ptr<Memory> memory_;
    ff::Input format_;
    ff::Codec decoder_;
    int streamIndex_ = -1;
};

// A song fails when all of its first kFirstPackets packets fail, or when it loses more than
// kMaxLost of its length.
inline constexpr int kFirstPackets = 10;
inline constexpr double kMaxLost = 0.05;
// Headers may count an encoder's delay and padding in the length (WMA and MP3 some 50 ms):
// a gap of up to this much between the headers' length and the decoded one is no loss.
inline constexpr double kLengthSlackSeconds = 0.1;

}  // namespace trekvoz::convert
