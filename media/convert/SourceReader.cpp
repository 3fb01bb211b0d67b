#include "media/convert/SourceReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "media/convert/SourceIo.h"

namespace trekvoz::convert {
namespace {

ConvertError OpenError(int code) {
    if (code == AVERROR_EXIT) return {ConvertCause::Stopped};
    // Recognised, but the file ends before its headers do: it was cut.
    if (code == AVERROR_EOF) return {ConvertCause::Damaged};
    // AVERROR(errno) is the negated errno; FFmpeg's own codes lie far below any errno.
    if (code < 0 && code > -4096 && code != AVERROR(EINVAL))
        return {ConvertCause::SourceUnreadable, -code};
    return {ConvertCause::UnknownFormat};
}

}  // namespace

// An input held in memory, read through a custom I/O context.
struct SourceReader::Memory {
    explicit Memory(std::span<const std::uint8_t> input)
        : bytes(input), io(ff::MakeIo(kBuffer, false, this, &Read, nullptr, &Seek)) {}
    Memory(const Memory&) = delete;  // the I/O context holds its address
    Memory& operator=(const Memory&) = delete;
    ~Memory() = default;

    static constexpr int kBuffer = 32 * 1024;
    std::span<const std::uint8_t> bytes;
    std::size_t position = 0;
    ff::Io io;

    static int Read(void* opaque, std::uint8_t* buffer, int size) {
        auto& self = *static_cast<Memory*>(opaque);
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(size),
                                                        self.bytes.size() - self.position);
        if (count == 0) return AVERROR_EOF;
        std::memcpy(buffer, self.bytes.data() + self.position, count);
        self.position += count;
        return static_cast<int>(count);
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        auto& self = *static_cast<Memory*>(opaque);
        const auto size = static_cast<std::int64_t>(self.bytes.size());
        if (whence & AVSEEK_SIZE) return size;
        std::int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
            case SEEK_SET:
                base = 0;
                break;
            case SEEK_CUR:
                base = static_cast<std::int64_t>(self.position);
                break;
            case SEEK_END:
                base = size;
                break;
            default:
                return AVERROR(EINVAL);
        }
        if (offset < -base || offset > size - base) return AVERROR(EINVAL);
        self.position = static_cast<std::size_t>(base + offset);
        return base + offset;
    }
};

SourceReader::SourceReader(std::stop_token stop) : stop_(std::move(stop)) {}

SourceReader::~SourceReader() = default;

ConvertExpected<std::unique_ptr<SourceReader>> SourceReader::OpenFile(const std::string& path,
                                                                      std::stop_token stop) {
    auto file = SourceIo::Open(path, stop);
    if (!file.ok()) return file.error();
    std::unique_ptr<SourceReader> reader(new SourceReader(std::move(stop)));
    reader->file_ = std::move(*file);
    if (auto opened = reader->Open(reader->file_->context(), path.c_str(), {}); !opened.ok())
        return opened.error();
    return reader;
}

ConvertExpected<std::unique_ptr<SourceReader>> SourceReader::OpenMemory(
    std::span<const std::uint8_t> bytes, InputLimits limits, std::stop_token stop) {
    std::unique_ptr<SourceReader> reader(new SourceReader(std::move(stop)));
    reader->memory_ = std::make_unique<Memory>(bytes);
    if (auto opened = reader->Open(reader->memory_->io.get(), nullptr, limits); !opened.ok())
        return opened.error();
    return reader;
}

int SourceReader::Interrupted(void* self) {
    return static_cast<SourceReader*>(self)->stop_.stop_requested() ? 1 : 0;
}

int SourceReader::NoOtherFile(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

ConvertExpected<bool> SourceReader::Open(AVIOContext* io, const char* name, InputLimits limits) {
    if (io == nullptr) return ConvertError{ConvertCause::UnknownFormat};
    AVFormatContext* context = avformat_alloc_context();
    if (context == nullptr) return ConvertError{ConvertCause::UnknownFormat};
    context->interrupt_callback = {&SourceReader::Interrupted, this};
    context->io_open = &SourceReader::NoOtherFile;
    context->pb = io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    ff::Options options;
    if (limits.probeBytes > 0) options.Set("probesize", std::to_string(limits.probeBytes).c_str());
    if (limits.analyzeMicroseconds > 0)
        options.Set("analyzeduration", std::to_string(limits.analyzeMicroseconds).c_str());
    // On failure avformat_open_input frees the context itself, and leaves the I/O to us.
    if (const int code = avformat_open_input(&context, name, nullptr, options.get()); code < 0)
        return stop_.stop_requested() ? ConvertError{ConvertCause::Stopped} : OpenError(code);
    format_.reset(context);
    // Its failures are the song's, found below; but what a stop cut short tells nothing.
    const int found = avformat_find_stream_info(context, nullptr);
    if (found == AVERROR_EXIT || stop_.stop_requested()) return ConvertError{ConvertCause::Stopped};

    // Nothing in it: FFmpeg went by the name alone.
    if (context->nb_streams == 0 || avio_size(context->pb) == 0)
        return ConvertError{ConvertCause::UnknownFormat};
    const AVCodec* codec = nullptr;
    streamIndex_ = av_find_best_stream(context, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (streamIndex_ < 0 || codec == nullptr) return ConvertError{ConvertCause::NoAudio};
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_ ||
        avcodec_parameters_to_context(decoder_.get(), context->streams[streamIndex_]->codecpar) < 0)
        return ConvertError{ConvertCause::NoAudio};
    // One thread per decoder: the pool already keeps every core busy.
    decoder_->thread_count = 1;
    decoder_->pkt_timebase = context->streams[streamIndex_]->time_base;
    if (avcodec_open2(decoder_.get(), codec, nullptr) < 0)
        return ConvertError{ConvertCause::NoAudio};
    return true;
}

double SourceReader::HeaderSeconds() const {
    const AVStream& audio = stream();
    if (audio.duration != AV_NOPTS_VALUE && audio.duration > 0)
        return static_cast<double>(audio.duration) * av_q2d(audio.time_base);
    if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        return static_cast<double>(format_->duration) / AV_TIME_BASE;
    return 0;
}

bool SourceReader::LengthEstimated() const {
    return format_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

bool SourceReader::Drain(const FrameSink& sink, DecodeTally& tally, bool& sinkDone) {
    ff::Frame frame(av_frame_alloc());
    if (!frame) return false;
    while (true) {
        const int code = avcodec_receive_frame(decoder_.get(), frame.get());
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
        if (code < 0) return false;
        tally.samples += frame->nb_samples;
        if (!sinkDone && !sink(*frame)) sinkDone = true;
        av_frame_unref(frame.get());
    }
}

ConvertExpected<DecodeTally> SourceReader::Decode(const FrameSink& sink) {
    ff::Packet packet(av_packet_alloc());
    if (!packet) return ConvertError{ConvertCause::Damaged};
    const AVRational timeBase = stream().time_base;
    const std::int64_t start = stream().start_time != AV_NOPTS_VALUE ? stream().start_time : 0;
    DecodeTally tally;
    PacketWalk walk;
    bool sinkDone = false;
    while (!sinkDone) {
        if (stop_.stop_requested()) return ConvertError{ConvertCause::Stopped};
        const int read = av_read_frame(format_.get(), packet.get());
        // A demuxer may take the stop for the end of the file.
        if (read == AVERROR_EXIT || (read < 0 && stop_.stop_requested()))
            return ConvertError{ConvertCause::Stopped};
        if (read < 0) break;  // the end, or where a cut file ends
        if (packet->stream_index != streamIndex_) {
            av_packet_unref(packet.get());
            continue;
        }
        const std::int64_t before = tally.samples;
        if (packet->duration > 0)
            walk.lastSeconds = static_cast<double>(packet->duration) * av_q2d(timeBase);
        if (packet->pts != AV_NOPTS_VALUE) {
            // In doubles: a damaged file's times may be anything, their sum past int64_t.
            const double end =
                (static_cast<double>(packet->pts) + static_cast<double>(packet->duration) -
                 static_cast<double>(start)) *
                av_q2d(timeBase);
            walk.reached = std::max(walk.reached.value_or(end), end);
        }
        const int sent = avcodec_send_packet(decoder_.get(), packet.get());
        av_packet_unref(packet.get());
        walk.lastRefused = sent < 0 || !Drain(sink, tally, sinkDone);
        if (!walk.lastRefused) {
            ++walk.decoded;
            if (decoder_->sample_rate > 0 && tally.samples > before && walk.lastSeconds == 0)
                walk.lastSeconds =
                    static_cast<double>(tally.samples - before) / decoder_->sample_rate;
            continue;
        }
        ++tally.refused;
        walk.refusedSeconds += walk.lastSeconds;
        if (walk.decoded == 0 && tally.refused >= kFirstPackets)
            return ConvertError{ConvertCause::Protected};
    }
    if (sinkDone) {
        tally.cutBySink = true;
        return tally;
    }
    avcodec_send_packet(decoder_.get(), nullptr);
    Drain(sink, tally, sinkDone);
    return Judge(tally, walk);
}

ConvertExpected<DecodeTally> SourceReader::Judge(DecodeTally tally, PacketWalk walk) const {
    const double decoded =
        decoder_->sample_rate > 0 ? static_cast<double>(tally.samples) / decoder_->sample_rate : 0;
    // A length FFmpeg guessed from the bit rate tells nothing of what is missing.
    const double header = LengthEstimated() ? 0 : HeaderSeconds();
    double end = walk.reached.value_or(header);
    // A packet refused just before the file ends is where it was cut, in two: not damage.
    if (walk.lastRefused) {
        --tally.refused;
        walk.refusedSeconds -= walk.lastSeconds;
        end -= walk.lastSeconds;
    }
    // A cut file ends where it is cut.
    tally.cutShort = header > 0 && end < header - kLengthSlackSeconds;
    const double expected = tally.cutShort ? end : header;
    if (walk.decoded == 0 && tally.refused > 0) return ConvertError{ConvertCause::Protected};
    const double gap = expected - decoded;
    tally.lostSeconds = std::max(walk.refusedSeconds, gap > kLengthSlackSeconds ? gap : 0.0);
    const double length = std::max(expected, decoded + tally.lostSeconds);
    if (tally.lostSeconds > kMaxLost * length) return ConvertError{ConvertCause::Damaged};
    return tally;
}

}  // namespace trekvoz::convert
