#include "media/mp3/Mp3Stream.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/mp3/InfoFrame.h"

namespace trekvoz::media {
namespace {

using Bytes = std::vector<std::uint8_t>;

// How far past the tag the first frame is looked for, and the stretches the walk reads.
constexpr std::size_t kSearchBytes = 64 * 1024;
constexpr std::size_t kStretchBytes = 256 * 1024;
constexpr std::size_t kId3HeaderBytes = 10;

// Up to `count` bytes from `offset`; fewer only at the file's end.
Mp3StreamExpected<Bytes> ReadAt(int fd, std::int64_t offset, std::size_t count) {
    Bytes bytes(count);
    std::size_t got = 0;
    while (got < count) {
        const ssize_t read = ::pread(fd, bytes.data() + got, count - got,
                                     static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return Mp3StreamError{Mp3StreamCause::Unreadable, errno};
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(got);
    return bytes;
}

// The bytes of an ID3v2 tag that starts the file, footer included; 0 without one. Its size
// is four bytes of seven bits each.
std::int64_t Id3v2Bytes(std::span<const std::uint8_t> head) {
    if (head.size() < kId3HeaderBytes || head[0] != 'I' || head[1] != 'D' || head[2] != '3')
        return 0;
    std::int64_t size = 0;
    for (const std::uint8_t byte : head.subspan(6, 4)) {
        if (byte & 0x80) return 0;
        size = size << 7 | byte;
    }
    const bool footer = (head[5] & 0x10) != 0;
    return size + static_cast<std::int64_t>(kId3HeaderBytes * (footer ? 2 : 1));
}

std::optional<Mp3Header> HeaderAt(std::span<const std::uint8_t> bytes, std::size_t at) {
    if (at + 4 > bytes.size()) return std::nullopt;
    const HeaderRead read = ReadMp3Header(bytes.subspan(at).first<4>());
    if (read.kind != HeaderKind::LayerIII && read.kind != HeaderKind::FreeFormat)
        return std::nullopt;
    return read.header;
}

// The first Layer III frame: a header whose frame is followed by another of the same stream
// (or by the end of what was read), so that stray bytes that look like one are passed over.
std::optional<std::size_t> FirstFrame(std::span<const std::uint8_t> bytes) {
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
        const std::optional<Mp3Header> header = HeaderAt(bytes, at);
        if (!header) continue;
        if (header->kbps == 0) return at;  // free format: no length to check the next by
        const std::size_t next = at + header->frameBytes();
        if (next + 4 > bytes.size()) return at;
        const std::optional<Mp3Header> following = HeaderAt(bytes, next);
        if (following && following->SameStream(*header)) return at;
    }
    return std::nullopt;
}

int SamplesPerFrame(const Mp3Header& header) {
    return 576 * header.granules();
}

// The average from the Info frame's counts, where it has both and they give one that a Layer
// III stream of its version can have. LAME and FFmpeg count the Info frame among the bytes but
// not among the frames, which would put a constant rate a frame's worth above itself (129
// kbit/s for 128 in a song of four seconds): its bytes are taken off.
std::optional<int> InfoFrameKbps(const InfoFrame& info, const Mp3Header& header) {
    if (!info.frames || !info.bytes || *info.frames == 0 || *info.bytes <= header.frameBytes())
        return std::nullopt;
    const double seconds =
        static_cast<double>(*info.frames) * SamplesPerFrame(header) / header.rate;
    const auto soundBytes = static_cast<double>(*info.bytes - header.frameBytes());
    const double kbps = soundBytes * 8 / seconds / 1000;
    const int highest = header.version == MpegVersion::One ? 320 : 160;
    if (!(kbps >= 8 && kbps <= highest)) return std::nullopt;
    return static_cast<int>(std::lround(kbps));
}

// The bit rates of the frames a walk has passed.
struct FrameTally {
    std::int64_t frames = 0;
    std::int64_t kbps = 0;
    bool ended = false;  // at bytes that are no frame of the stream (its tags), or at the end
};

// Tallies the frames whose headers lie in `stretch`. Returns where the next frame starts: at
// the stretch's end or beyond it, where a walk goes on.
std::size_t TallyFrames(std::span<const std::uint8_t> stretch, const Mp3Header& first,
                        FrameTally& tally) {
    std::size_t at = 0;
    while (at + 4 <= stretch.size()) {
        const std::optional<Mp3Header> header = HeaderAt(stretch, at);
        if (!header || header->kbps == 0 || !header->SameStream(first)) {
            tally.ended = true;
            break;
        }
        ++tally.frames;
        tally.kbps += header->kbps;
        at += header->frameBytes();
    }
    return at;
}

// Walks the frames from `offset` on, headers only, and averages their bit rates: every frame
// of a stream lasts as long as any other.
Mp3StreamExpected<int> WalkedKbps(int fd, std::int64_t offset, const Mp3Header& first,
                                  const std::stop_token& stop) {
    FrameTally tally;
    while (!tally.ended) {
        if (stop.stop_requested()) return Mp3StreamError{Mp3StreamCause::Stopped};
        const Mp3StreamExpected<Bytes> stretch = ReadAt(fd, offset, kStretchBytes);
        if (!stretch.ok()) return stretch.error();
        offset += static_cast<std::int64_t>(TallyFrames(*stretch, first, tally));
        if (stretch->size() < kStretchBytes) tally.ended = true;
    }
    if (tally.frames == 0) return first.kbps;
    return static_cast<int>((tally.kbps + tally.frames / 2) / tally.frames);
}

}  // namespace

Mp3StreamExpected<Mp3Stream> ReadMp3Stream(int fd, const std::stop_token& stop) {
    const Mp3StreamExpected<Bytes> head = ReadAt(fd, 0, kId3HeaderBytes);
    if (!head.ok()) return head.error();
    const std::int64_t audio = Id3v2Bytes(*head);
    const Mp3StreamExpected<Bytes> start = ReadAt(fd, audio, kSearchBytes);
    if (!start.ok()) return start.error();
    const std::optional<std::size_t> first = FirstFrame(*start);
    if (!first) return Mp3StreamError{Mp3StreamCause::NotMp3};
    const Mp3Header header = *HeaderAt(*start, *first);
    Mp3Stream stream{header.version, header.rate, 0};
    if (header.kbps == 0) return stream;

    const std::int64_t frameAt = audio + static_cast<std::int64_t>(*first);
    const Mp3StreamExpected<Bytes> frame = ReadAt(fd, frameAt, header.frameBytes());
    if (!frame.ok()) return frame.error();
    const std::optional<InfoFrame> info = FindInfoFrame(*frame, header);
    if (info) {
        if (const std::optional<int> kbps = InfoFrameKbps(*info, header)) {
            stream.averageKbps = *kbps;
            return stream;
        }
    }
    // An Info frame carries no sound: the walk starts after it.
    const std::int64_t walkFrom =
        frameAt + (info ? static_cast<std::int64_t>(header.frameBytes()) : 0);
    const Mp3StreamExpected<int> walked = WalkedKbps(fd, walkFrom, header, stop);
    if (!walked.ok()) return walked.error();
    stream.averageKbps = *walked;
    return stream;
}

}  // namespace trekvoz::media
