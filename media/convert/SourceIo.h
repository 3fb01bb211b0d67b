#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>

#include "media/convert/ConvertError.h"
#include "media/convert/Ffmpeg.h"
#include "platform/system/RegularFile.h"

namespace trekvoz::convert {

// A song's file as FFmpeg reads it: a descriptor the program opened itself
// (platform::OpenSourceFile: no open that can block, a regular file only) behind a custom I/O
// context, so that FFmpeg is never given a path to open. FFmpeg calls no interrupt callback
// for custom I/O, so each read answers the stop itself, with AVERROR_EXIT.
class SourceIo final {
  public:
    static ConvertExpected<std::unique_ptr<SourceIo>> Open(const std::string& path,
                                                           std::stop_token stop);
    SourceIo(const SourceIo&) = delete;
    SourceIo& operator=(const SourceIo&) = delete;
    ~SourceIo();

    AVIOContext* context() const { return io_.get(); }

  private:
    SourceIo(platform::OpenedFile file, std::stop_token stop);
    static int Read(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    platform::OpenedFile file_;
    std::stop_token stop_;
    ff::Io io_;  // last: freed before the descriptor is closed
};

// FFmpeg's seek over a descriptor, AVSEEK_SIZE answered from fstat.
std::int64_t SeekDescriptor(int fd, std::int64_t offset, int whence);

}  // namespace trekvoz::convert
