#include "media/convert/SourceIo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/system/SourceFile.h"

namespace trekvoz::convert {
namespace {

// FFmpeg's own buffer for a file.
constexpr int kBufferBytes = 32 * 1024;
// The most one read asks of the disk, however much FFmpeg wants: the stop is looked at
// between reads, so on a slow disk this bounds how long a stop waits.
constexpr int kMostPerRead = 64 * 1024;

}  // namespace

ConvertExpected<std::unique_ptr<SourceIo>> SourceIo::Open(const std::string& path,
                                                          std::stop_token stop) {
    platform::OpenedFile file = platform::OpenSourceFile(path);
    if (platform::RefusedAsNotRegular(file)) return ConvertError{ConvertCause::NotRegularFile};
    if (file.error != 0) return ConvertError{ConvertCause::SourceUnreadable, file.error};
    std::unique_ptr<SourceIo> source(new SourceIo(std::move(file), std::move(stop)));
    if (!source->io_) return ConvertError{ConvertCause::UnknownFormat};
    return source;
}

SourceIo::SourceIo(platform::OpenedFile file, std::stop_token stop)
    : file_(std::move(file)),
      stop_(std::move(stop)),
      io_(ff::MakeIo(kBufferBytes, false, this, &SourceIo::Read, nullptr, &SourceIo::Seek)) {}

SourceIo::~SourceIo() = default;

int SourceIo::Read(void* opaque, std::uint8_t* buffer, int size) {
    const auto& self = *static_cast<SourceIo*>(opaque);
    const auto most = static_cast<std::size_t>(std::min(size, kMostPerRead));
    while (true) {
        if (self.stop_.stop_requested()) return AVERROR_EXIT;
        const ssize_t got = ::read(self.file_.fd.get(), buffer, most);
        if (got > 0) return static_cast<int>(got);
        if (got == 0) return AVERROR_EOF;
        if (errno != EINTR) return AVERROR(errno);
    }
}

std::int64_t SourceIo::Seek(void* opaque, std::int64_t offset, int whence) {
    return SeekDescriptor(static_cast<SourceIo*>(opaque)->file_.fd.get(), offset, whence);
}

std::int64_t SeekDescriptor(int fd, std::int64_t offset, int whence) {
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? info.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

}  // namespace trekvoz::convert
