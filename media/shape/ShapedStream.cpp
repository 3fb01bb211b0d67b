#include "media/shape/ShapedStream.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

namespace trekvoz::media {
namespace {

using loudness::LevelCause;
using loudness::LevelError;

// The part of `text` from `at` that fits `into`, copied; how much.
std::size_t CopyOut(std::string_view text, std::uint64_t at, std::span<std::uint8_t> into) {
    const std::size_t count = std::min<std::size_t>(text.size() - at, into.size());
    std::memcpy(into.data(), text.data() + at, count);
    return count;
}

StreamError FromLevelling(const LevelError& error) {
    if (error.cause == LevelCause::Unreadable && error.error != 0)
        return {StreamCause::Unreadable, error.error};
    // The frames were walked when the levelling was planned: a refusal now is a change.
    return {StreamCause::SourceChanged};
}

}  // namespace

// The gain editor over the source's audio, and what of its last stretch is still to hand out.
struct ShapedStream::Levelled {
    Levelled(int fd, const TaggedMp3& layout, const loudness::Mp3Levelling& levelling)
        : editor(levelling.steps, levelling.musicCrc),
          audio(fd,
                {static_cast<std::int64_t>(layout.audioOffset),
                 static_cast<std::int64_t>(layout.audioLength)},
                editor) {}

    loudness::Mp3GainEditor editor;
    loudness::EditedMp3Audio audio;
    std::span<const std::uint8_t> pending;
};

ShapedStream::ShapedStream(int fd, TaggedMp3 layout,
                           std::optional<loudness::Mp3Levelling> levelling, std::stop_token stop)
    : fd_(fd), layout_(std::move(layout)), stop_(std::move(stop)) {
    if (levelling) levelled_ = std::make_unique<Levelled>(fd_, layout_, *levelling);
}

ShapedStream::ShapedStream(ShapedStream&&) noexcept = default;
ShapedStream& ShapedStream::operator=(ShapedStream&&) noexcept = default;
ShapedStream::~ShapedStream() = default;

StreamExpected<std::size_t> ShapedStream::Read(std::span<std::uint8_t> buffer) {
    if (stop_.stop_requested()) return StreamError{StreamCause::Stopped};
    const std::uint64_t head = layout_.head.size();
    const std::uint64_t tailAt = head + layout_.audioLength;
    std::size_t filled = 0;
    while (filled < buffer.size() && at_ < size()) {
        const std::span<std::uint8_t> room = buffer.subspan(filled);
        std::size_t count = 0;
        if (at_ < head) {
            count = CopyOut(layout_.head, at_, room);
        } else if (at_ < tailAt) {
            const StreamExpected<std::size_t> audio =
                ReadAudio(room.first(std::min<std::uint64_t>(room.size(), tailAt - at_)));
            if (!audio.ok()) return audio.error();
            count = *audio;
        } else {
            count = CopyOut(layout_.tail, at_ - tailAt, room);
        }
        filled += count;
        at_ += count;
    }
    return filled;
}

StreamExpected<std::size_t> ShapedStream::ReadAudio(std::span<std::uint8_t> into) {
    if (levelled_) {
        if (levelled_->pending.empty()) {
            const auto next = levelled_->audio.Next();
            if (!next.ok()) return FromLevelling(next.error());
            if (next->empty()) return StreamError{StreamCause::SourceChanged};
            levelled_->pending = *next;
        }
        const std::size_t count = std::min(into.size(), levelled_->pending.size());
        std::memcpy(into.data(), levelled_->pending.data(), count);
        levelled_->pending = levelled_->pending.subspan(count);
        return count;
    }
    const auto offset = static_cast<off_t>(layout_.audioOffset + (at_ - layout_.head.size()));
    for (;;) {
        const ssize_t got = pread(fd_, into.data(), into.size(), offset);
        if (got > 0) return static_cast<std::size_t>(got);
        if (got == 0) return StreamError{StreamCause::SourceChanged};
        if (errno != EINTR) return StreamError{StreamCause::Unreadable, errno};
    }
}

TaggedMp3 AroundConversion(const TaggedMp3& decided, std::uint64_t frames) {
    return {.head = decided.head, .audioOffset = 0, .audioLength = frames, .tail = decided.tail};
}

}  // namespace trekvoz::media
