#pragma once

#include <optional>

#include "media/shape/ShapedStream.h"
#include "platform/write/ByteSource.h"

namespace trekvoz::media {

// A shaped song as the card writer copies it: through its own buffer, hashed and read back,
// as a file is. The copy gets `modified` (the source's time) where the card keeps times.
class ShapedSongSource final : public platform::ByteSource {
  public:
    ShapedSongSource(ShapedStream stream, std::optional<timespec> modified)
        : stream_(std::move(stream)), modified_(modified) {}

    std::uint64_t size() const override { return stream_.size(); }
    std::optional<timespec> modified() const override { return modified_; }
    platform::CopyResult Rewind() override;
    platform::CopyExpected<std::size_t> Read(std::span<char> buffer) override;

  private:
    ShapedStream stream_;
    std::optional<timespec> modified_;
};

}  // namespace trekvoz::media
