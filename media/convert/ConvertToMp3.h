#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "media/convert/ConvertError.h"
#include "platform/system/UniqueFd.h"

namespace trekvoz::convert {

// The MP3 qualities offered, in kbit/s.
inline constexpr int kQualities[] = {128, 160, 192, 256, 320};
inline constexpr int kDefaultQuality = 192;

struct ConvertOptions {
    int kbps = kDefaultQuality;
    std::string stagingFolder;  // where the unnamed staging file is made
    double gain = 1;            // in amplitude, on the decoded samples before the encoder
    // 32 and 48 kHz become 44.1 kHz too, for a player that plays nothing else.
    bool always44100 = false;
    // The six tags as ID3v2.3 before the audio; off for a caller that puts the song's tag
    // around the staging file itself, which then holds the MPEG frames alone.
    bool sixTags = true;
};

// How far a conversion has come; told after each decoded frame, and once more as the
// encoder's last frames and its LAME frame are written.
struct ConvertProgress {
    double sourceSeconds = 0;  // of the source decoded so far
    std::int64_t bytesWritten = 0;
    bool flushing = false;  // every frame decoded: the encoder is being flushed
};
using ProgressSink = std::function<void(const ConvertProgress&)>;

// A song to convert, and its modification time as its caller saw it; a song given by its path
// alone keeps the time of its making.
struct SongSource {
    SongSource(std::string songPath, std::optional<timespec> songModified = std::nullopt)
        : path(std::move(songPath)), modified(songModified) {}
    std::string path;
    std::optional<timespec> modified;
};

// A finished conversion, in its staging file.
struct ConvertedSong {
    platform::UniqueFd file;  // unnamed, read from its start; carries the source's time
    std::int64_t bytes = 0;
    int rate = 0;
    std::int64_t samples = 0;  // fed to the encoder, at `rate`
    double headerSeconds = 0;  // the length the source's headers gave
    double lostSeconds = 0;    // of the length the source should have, not decoded
    std::int64_t refusedPackets = 0;
    bool cutShort = false;  // the source ends well before its headers' length
    std::string log;        // what FFmpeg said on the way

    double seconds() const { return rate > 0 ? static_cast<double>(samples) / rate : 0; }
};

// Converts `source` to a CBR joint-stereo MP3, with its six tags as ID3v2.3 where asked. The stop
// is tested between packets; a stop or a failure leaves nothing behind.
ConvertExpected<ConvertedSong> ConvertToMp3(const SongSource& source, const ConvertOptions& options,
                                            const std::stop_token& stop = {},
                                            const ProgressSink& progress = {});

}  // namespace trekvoz::convert
