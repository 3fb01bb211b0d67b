#include "media/loudness/Mp3Levelling.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "media/loudness/LevelGain.h"

namespace trekvoz::media::loudness {
namespace {

constexpr std::size_t kStretchBytes = 256 * 1024;
static_assert(kStretchBytes >= 2 * kMinStretch);

// Fills `buffer` from `offset`; short only at the file's end.
LevelExpected<std::size_t> ReadAt(int fd, std::span<std::uint8_t> buffer, std::int64_t offset) {
    std::size_t got = 0;
    while (got < buffer.size()) {
        const ssize_t read = pread(fd, buffer.data() + got, buffer.size() - got,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(got)));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return LevelError{LevelCause::Unreadable, {}, errno};
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    return got;
}

bool Discard(std::span<const std::uint8_t>) {
    return true;
}

}  // namespace

EditedMp3Audio::EditedMp3Audio(int fd, AudioRange range, Mp3GainEditor& editor)
    : fd_(fd), editor_(editor), at_(range.offset), left_(range.length), buffer_(kStretchBytes) {}

LevelExpected<std::span<const std::uint8_t>> EditedMp3Audio::Next() {
    if (facts_) return std::span<const std::uint8_t>();
    if (at_ < 0 || left_ < 0) return LevelError{LevelCause::Unreadable, {}, EINVAL};
    std::memmove(buffer_.data(), buffer_.data() + given_, held_);
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(buffer_.size() - held_), left_));
    const auto read = ReadAt(fd_, std::span(buffer_).subspan(held_, want), at_);
    if (!read.ok()) return read.error();
    if (*read < want) return LevelError{LevelCause::Unreadable};
    at_ += static_cast<std::int64_t>(*read);
    left_ -= static_cast<std::int64_t>(*read);
    const auto stretch = std::span(buffer_).first(held_ + *read);
    if (left_ == 0) {
        auto facts = editor_.Finish(stretch);
        if (!facts.ok()) return facts.error();
        facts_ = *facts;
        return std::span<const std::uint8_t>(stretch);
    }
    const auto done = editor_.Edit(stretch);
    if (!done.ok()) return done.error();
    given_ = *done;
    held_ = stretch.size() - *done;
    return std::span<const std::uint8_t>(stretch.first(*done));
}

LevelExpected<Mp3Facts> EditMp3Audio(int fd, AudioRange range, Mp3GainEditor& editor,
                                     const StretchSink& sink, const std::stop_token& stop) {
    EditedMp3Audio audio(fd, range, editor);
    while (!audio.facts()) {
        if (stop.stop_requested()) return LevelError{LevelCause::Stopped};
        const auto edited = audio.Next();
        if (!edited.ok()) return edited.error();
        if (!sink(*edited)) return LevelError{LevelCause::Stopped};
    }
    return *audio.facts();
}

LevelExpected<Mp3Levelling> PlanMp3Levelling(int fd, AudioRange range, const Loudness& loudness,
                                             const std::stop_token& stop) {
    Mp3GainEditor survey(0);
    const auto facts = EditMp3Audio(fd, range, survey, &Discard, stop);
    if (!facts.ok()) return facts.error();
    Mp3Levelling plan{Mp3GainSteps(loudness, facts->fewestSteps(), facts->mostSteps()),
                      std::nullopt, *facts};
    if (plan.steps != 0 && facts->lameTag) {
        Mp3GainEditor trial(plan.steps);
        const auto levelled = EditMp3Audio(fd, range, trial, &Discard, stop);
        if (!levelled.ok()) return levelled.error();
        plan.musicCrc = levelled->musicCrc;
    }
    return plan;
}

}  // namespace trekvoz::media::loudness
