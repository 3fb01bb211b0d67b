#pragma once

// FFmpeg's objects, each owned once. Only the convert module's sources include this.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cstddef>
#include <cstdint>
#include <memory>

namespace trekvoz::convert::ff {

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputFreer {
    void operator()(AVFormatContext* context) const { avformat_free_context(context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ResamplerFreer {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FifoFreer {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};
// A custom I/O context owns its buffer too (FFmpeg may have replaced the one it was given).
struct IoFreer {
    void operator()(AVIOContext* io) const {
        if (io) av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputFreer>;
using Codec = std::unique_ptr<AVCodecContext, CodecFreer>;
using Frame = std::unique_ptr<AVFrame, FrameFreer>;
using Packet = std::unique_ptr<AVPacket, PacketFreer>;
using Resampler = std::unique_ptr<SwrContext, ResamplerFreer>;
using Fifo = std::unique_ptr<AVAudioFifo, FifoFreer>;
using Io = std::unique_ptr<AVIOContext, IoFreer>;

// A custom I/O context over `opaque` with a buffer of its own; null when FFmpeg can't make one.
inline Io MakeIo(int bufferBytes, bool writable, void* opaque,
                 int (*read)(void*, std::uint8_t*, int), int (*write)(void*, std::uint8_t*, int),
                 std::int64_t (*seek)(void*, std::int64_t, int)) {
    auto* buffer = static_cast<unsigned char*>(av_malloc(static_cast<std::size_t>(bufferBytes)));
    if (buffer == nullptr) return nullptr;
    Io io(avio_alloc_context(buffer, bufferBytes, writable ? 1 : 0, opaque, read, write, seek));
    if (!io) av_free(buffer);
    return io;
}

// An option list built for one call, freed with whatever the call left in it.
class Options final {
  public:
    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    ~Options() { av_dict_free(&dictionary_); }

    Options& Set(const char* key, const char* value) {
        av_dict_set(&dictionary_, key, value, 0);
        return *this;
    }
    AVDictionary** get() { return &dictionary_; }

  private:
    AVDictionary* dictionary_ = nullptr;
};

}  // namespace trekvoz::convert::ff
