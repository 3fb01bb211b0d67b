#include "platform/system/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/system/FileSystem.h"
#include "platform/system/ReplacingFile.h"
#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

namespace {

// Small enough that the medium writes one chunk while the next is copied, so the flush at
// the end waits for little more than the last one (an 8 MiB chunk left a 5 MB song's whole
// write-back to the flush).
constexpr std::size_t kChunk = 1024 * 1024;

// Kernel copy errors that mean "not here": the plain read/write loop takes over.
bool KernelCopyUnsupported(int error) {
    return error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP ||
           error == EPERM;
}

// Starts writing the range just copied back to the medium without waiting for it.
void StartWriteBack(int fd, off_t from, off_t length) {
    // Only a hint: fdatasync reports the real outcome.
    (void)sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
}

// Copies with copy_file_range until the end or until it is not supported here; returns the
// bytes copied, or nothing on a real error.
std::optional<off_t> KernelCopy(int in, int out) {
    off_t copied = 0;
    for (;;) {
        const ssize_t moved = copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
        if (moved < 0) {
            if (errno == EINTR) continue;
            if (KernelCopyUnsupported(errno)) return copied;
            return std::nullopt;
        }
        if (moved == 0) return copied;
        StartWriteBack(out, copied, moved);
        copied += moved;
    }
}

// Copies the rest with read and write; both descriptors' offsets continue where the kernel
// copy stopped.
bool PlainCopy(int in, int out, off_t copied) {
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return true;
        if (!WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(got))))
            return false;
        StartWriteBack(out, copied, got);
        copied += got;
    }
}

}  // namespace

bool CopyFileA(std::string_view source, std::string_view target) {
    const PathStatus found = ProbePath(source);
    if (found.kind != EntryKind::File) return false;
    // O_NONBLOCK: should a FIFO have taken the file's place meanwhile, opening must not hang.
    const UniqueFd in(open(found.diskPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!in.valid() || fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

    std::optional<ReplacingFile> out = ReplacingFile::Open(target);
    if (!out) return false;
    const std::optional<off_t> copied = KernelCopy(in.get(), out->fd());
    // copy_file_range may also stop early with 0 where it can't copy (some special file
    // systems): the plain loop finishes whatever is left and meets the true end itself.
    if (!copied || !PlainCopy(in.get(), out->fd(), *copied)) return false;
    // Best effort, as for the mode: the data is what counts.
    const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    (void)futimens(out->fd(), times);
    return out->Commit();
}

bool WriteFileReplacing(std::string_view target, std::string_view bytes) {
    std::optional<ReplacingFile> out = ReplacingFile::Open(target);
    return out && WriteAll(out->fd(), bytes) && out->Commit();
}

}  // namespace trekvoz::platform
