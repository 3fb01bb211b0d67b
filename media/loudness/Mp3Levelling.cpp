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

LevelExpected<Mp3Facts> EditMp3Audio(int fd, AudioRange range, Mp3GainEditor& editor,
                                     const StretchSink& sink, const std::stop_token& stop) {
    if (range.offset < 0 || range.length < 0) return LevelError{LevelCause::Unreadable, {}, EINVAL};
    std::vector<std::uint8_t> buffer(kStretchBytes);
    std::size_t held = 0;  // the start of a frame the last stretch cut
    std::int64_t left = range.length;
    for (std::int64_t at = range.offset;;) {
        if (stop.stop_requested()) return LevelError{LevelCause::Stopped};
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size() - held), left));
        const auto read = ReadAt(fd, std::span(buffer).subspan(held, want), at);
        if (!read.ok()) return read.error();
        if (*read < want) return LevelError{LevelCause::Unreadable};
        at += static_cast<std::int64_t>(*read);
        left -= static_cast<std::int64_t>(*read);
        const auto stretch = std::span(buffer).first(held + *read);
        if (left == 0) {
            auto facts = editor.Finish(stretch);
            if (facts.ok() && !sink(stretch)) return LevelError{LevelCause::Stopped};
            return facts;
        }
        const auto done = editor.Edit(stretch);
        if (!done.ok()) return done.error();
        if (!sink(stretch.first(*done))) return LevelError{LevelCause::Stopped};
        held = stretch.size() - *done;
        std::memmove(buffer.data(), buffer.data() + *done, held);
    }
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
