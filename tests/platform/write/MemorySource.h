#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "platform/write/ByteSource.h"

namespace trekvoz::testing {

// Bytes made in memory, as a song made on the way hands them to the writer; it fails with
// `failure` once `failAt` bytes are handed out, when given one.
class MemorySource final : public platform::ByteSource {
  public:
    explicit MemorySource(std::string bytes, std::optional<timespec> time = std::nullopt)
        : bytes_(std::move(bytes)), time_(time) {}

    void FailAt(std::size_t at, platform::CopyError failure) {
        failAt_ = at;
        failure_ = failure;
    }
    int rewinds() const { return rewinds_; }

    std::uint64_t size() const override { return bytes_.size(); }
    std::optional<timespec> modified() const override { return time_; }
    platform::CopyResult Rewind() override {
        ++rewinds_;
        at_ = 0;
        return {};
    }
    platform::CopyExpected<std::size_t> Read(std::span<char> buffer) override {
        if (failAt_ && at_ >= *failAt_) return failure_;
        const std::size_t count = std::min(buffer.size(), bytes_.size() - at_);
        std::memcpy(buffer.data(), bytes_.data() + at_, count);
        at_ += count;
        return count;
    }

  private:
    std::string bytes_;
    std::optional<timespec> time_;
    std::size_t at_ = 0;
    std::optional<std::size_t> failAt_;
    platform::CopyError failure_;
    int rewinds_ = 0;
};

}  // namespace trekvoz::testing
