#include "media/convert/ConvertToMp3.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "media/convert/AudioProbe.h"
#include "media/convert/FfmpegLog.h"
#include "media/convert/Mp3Encoder.h"
#include "media/convert/Mp3Size.h"
#include "media/convert/SourceIo.h"
#include "media/convert/SourceReader.h"
#include "media/convert/StagingFile.h"
#include "platform/write/TargetFile.h"

namespace trekvoz::convert {
namespace {

// The staging file as FFmpeg's seekable output; it remembers the errno of a failed write.
struct FileOutput {
    int fd = -1;
    int error = 0;
    std::int64_t written = 0;

    static int Write(void* opaque, std::uint8_t* bytes, int size) {
        auto& self = *static_cast<FileOutput*>(opaque);
        self.error = platform::WriteAll(
            self.fd, {reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)});
        if (self.error != 0) return AVERROR(self.error);
        self.written += size;
        return size;
    }

    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        return SeekDescriptor(static_cast<FileOutput*>(opaque)->fd, offset, whence);
    }
};

ff::Io OutputIo(FileOutput& output) {
    constexpr int kBuffer = 64 * 1024;
    return ff::MakeIo(kBuffer, true, &output, nullptr, &FileOutput::Write, &FileOutput::Seek);
}

// The staging file keeps the source's time, which the copy to the card keeps in turn.
void TakeTime(const SongSource& source, int fd) {
    if (!source.modified) return;
    const timespec times[2] = {*source.modified, *source.modified};
    ::futimens(fd, times);
}

}  // namespace

ConvertExpected<ConvertedSong> ConvertToMp3(const SongSource& source, const ConvertOptions& options,
                                            const std::stop_token& stop,
                                            const ProgressSink& progress) {
    LogCapture log;
    const auto failure = [&](ConvertError error) {
        error.log = log.text();
        return error;
    };
    auto reader = SourceReader::OpenFile(source.path, stop);
    if (!reader.ok()) return failure(reader.error());
    const AudioFacts facts = FactsOf(**reader);

    auto staging = MakeStagingFile(options.stagingFolder);
    if (!staging.ok()) return failure(staging.error());
    FileOutput output{staging->get()};
    ff::Io io = OutputIo(output);
    const ConvertError stagingFailed{ConvertCause::StagingFailed, 0, options.stagingFolder};
    const auto writeFailure = [&] {
        if (output.error == 0) return failure({ConvertCause::Damaged});
        ConvertError error = stagingFailed;
        error.error = output.error;
        return failure(error);
    };

    Mp3Encoder encoder;
    const int rate = OutputRate(facts.sampleRate, options.always44100);
    const std::optional<SongTags> tags = options.sixTags ? std::optional(facts.tags) : std::nullopt;
    if (!io || !encoder.Open(rate, OutputChannels(facts.channels), options.kbps, tags, io.get()))
        return writeFailure();
    if (!encoder.SetGain(options.gain)) return writeFailure();

    std::int64_t sourceSamples = 0;
    ConvertProgress told;
    bool fed = true;
    auto tally = (*reader)->Decode([&](const AVFrame& frame) {
        fed = encoder.Feed(frame);
        sourceSamples += frame.nb_samples;
        if (progress && frame.sample_rate > 0) {
            told = {static_cast<double>(sourceSamples) / frame.sample_rate, output.written, false};
            progress(told);
        }
        return fed;
    });
    if (!tally.ok()) return failure(tally.error());
    if (progress && fed) {
        told.flushing = true;
        progress(told);
    }
    if (!fed || !encoder.Finish()) return writeFailure();
    if (stop.stop_requested()) return failure({ConvertCause::Stopped});
    avio_flush(io.get());
    if (output.error != 0 || io->error < 0) return writeFailure();

    TakeTime(source, staging->get());
    struct stat info {};
    if (::fstat(staging->get(), &info) != 0 || ::lseek(staging->get(), 0, SEEK_SET) != 0)
        return writeFailure();
    ConvertedSong song;
    song.file = std::move(*staging);
    song.bytes = info.st_size;
    song.rate = rate;
    song.samples = encoder.samplesFed();
    song.headerSeconds = facts.seconds;
    song.lostSeconds = tally->lostSeconds;
    song.refusedPackets = tally->refused;
    song.cutShort = tally->cutShort;
    song.log = log.text();
    return song;
}

}  // namespace trekvoz::convert
