#include "media/shape/ShapedSongSource.h"

namespace trekvoz::media {
namespace {

platform::CopyError CopyErrorOf(const StreamError& error) {
    switch (error.cause) {
        case StreamCause::Stopped:
            return platform::GivenUpCopy();
        case StreamCause::Unreadable:
            return platform::SourceError(error.error, std::nullopt);
        case StreamCause::SourceChanged:
            break;
    }
    // Shorter, or other frames, than when the song was planned: no longer the source read.
    return {platform::CopyCause::SourceUnreadable, platform::CopySide::Source};
}

}  // namespace

platform::CopyResult ShapedSongSource::Rewind() {
    stream_.Rewind();
    return {};
}

platform::CopyExpected<std::size_t> ShapedSongSource::Read(std::span<char> buffer) {
    const StreamExpected<std::size_t> read =
        stream_.Read({reinterpret_cast<std::uint8_t*>(buffer.data()), buffer.size()});
    if (!read.ok()) return CopyErrorOf(read.error());
    return *read;
}

}  // namespace trekvoz::media
