#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>

#include "media/loudness/Mp3Levelling.h"
#include "media/tags/Mp3Layout.h"
#include "platform/system/Expected.h"

namespace trekvoz::media {

enum class StreamCause {
    Unreadable,     // a read of the source failed (`error`: the errno)
    SourceChanged,  // the source is shorter, or its frames others, than when it was planned
    Stopped,        // the caller's stop
};

struct StreamError {
    StreamCause cause = StreamCause::Unreadable;
    int error = 0;
};

template <typename T>
using StreamExpected = platform::Expected<T, StreamError>;

// A made song's bytes handed out front to back, as a file's would be read: the layout's head,
// the source's audio (through the gain editor when levelled), its tail. The source stays open
// at `fd` (borrowed; read with pread, so its offset stays) while the stream is read; the card
// writer reads the stream into its own buffer, hashes and reads it back as it does a file.
class ShapedStream final {
  public:
    ShapedStream(int fd, TaggedMp3 layout,
                 std::optional<loudness::Mp3Levelling> levelling = std::nullopt,
                 std::stop_token stop = {});
    ShapedStream(ShapedStream&&) noexcept;
    ShapedStream& operator=(ShapedStream&&) noexcept;
    ~ShapedStream();

    // Every byte it hands out.
    std::uint64_t size() const { return layout_.OutputSize(); }

    // Fills `buffer` with the next bytes: how many, fewer only at the end, 0 past it. The stop
    // is tested at each call.
    StreamExpected<std::size_t> Read(std::span<std::uint8_t> buffer);

  private:
    struct Levelled;

    // The next audio bytes, at most `room`, into `into`.
    StreamExpected<std::size_t> ReadAudio(std::span<std::uint8_t> into);

    int fd_;
    TaggedMp3 layout_;
    std::unique_ptr<Levelled> levelled_;
    std::stop_token stop_;
    std::uint64_t at_ = 0;  // of the output handed out
};

// The layout of a converted song in its staging file: the decision's head and tail around
// `frames` bytes of the converter's MPEG frames.
TaggedMp3 AroundConversion(const TaggedMp3& decided, std::uint64_t frames);

}  // namespace trekvoz::media
