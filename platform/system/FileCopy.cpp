#include "platform/system/FileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/system/DirectFile.h"
#include "platform/system/FileSystem.h"
#include "platform/system/ReplacingFile.h"
#include "platform/system/TargetFile.h"
#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

namespace {

// Small enough that the medium writes one chunk while the next is copied, so the flush at
// the end waits for little more than the last one (an 8 MiB chunk left a 5 MB song's whole
// write-back to the flush).
constexpr std::size_t kChunk = 1024 * 1024;

struct OpenSource {
    UniqueFd fd;
    struct stat info {};
};

// Where the card refuses a temporary file or a rename into place.
bool RefusesTempFiles(const CopyError& error) {
    return error.side == CopySide::Target && (error.error == EPERM || error.error == ENOTSUP ||
                                              error.error == ENOSYS || error.error == EXDEV);
}

Expected<OpenSource> Open(std::string_view source, std::optional<std::uint64_t> device) {
    std::string path(source);
    // O_NONBLOCK: should a FIFO have taken the file's place meanwhile, opening must not hang.
    constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    UniqueFd fd(open(path.c_str(), kFlags));
    if (!fd.valid() && (errno == ENOENT || errno == ENOTDIR)) {
        // Spelt in other letter case, or with dot steps: look it up as Windows would.
        const PathStatus found = ProbePath(source);
        if (found.kind == EntryKind::File)
            fd = UniqueFd(open(found.diskPath.c_str(), kFlags));
        else
            errno = ENOENT;
    }
    if (!fd.valid()) return SourceError(errno, device);
    OpenSource opened{std::move(fd)};
    if (fstat(opened.fd.get(), &opened.info) != 0) return SourceError(errno, device);
    if (!S_ISREG(opened.info.st_mode))
        return SourceError(S_ISDIR(opened.info.st_mode) ? EISDIR : EINVAL, device);
    return opened;
}

// Starts writing the range just copied back to the medium without waiting for it.
void StartWriteBack(int fd, off_t from, off_t length) {
    // Only a hint: fdatasync reports the real outcome.
    (void)sync_file_range(fd, from, length, SYNC_FILE_RANGE_WRITE);
}

// Copies with copy_file_range until the end or its first error; returns the bytes copied.
// Its errno can't tell which side failed, so the plain loop then takes over and meets the
// error itself; it does so as well where the kernel copy is not supported.
off_t KernelCopy(int in, int out) {
    off_t copied = 0;
    for (;;) {
        const ssize_t moved = copy_file_range(in, nullptr, out, nullptr, kChunk, 0);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return copied;
        StartWriteBack(out, copied, moved);
        copied += moved;
    }
}

// Copies the rest with read and write; both descriptors' offsets continue where the kernel
// copy stopped.
CopyResult PlainCopy(const OpenSource& in, int out, off_t copied, const std::string& folder) {
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t got = read(in.fd.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return SourceError(errno, in.info.st_dev);
        }
        if (got == 0) return {};
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
        if (const int error = WriteAll(out, chunk); error != 0) return TargetError(error, folder);
        StartWriteBack(out, copied, got);
        copied += got;
    }
}

CopyResult CopyData(const OpenSource& in, int out, const std::string& folder) {
    // copy_file_range may also stop early with 0 where it can't copy (some special file
    // systems): the plain loop finishes whatever is left and meets the true end itself.
    return PlainCopy(in, out, KernelCopy(in.fd.get(), out), folder);
}

// Writes the content through `File` (ReplacingFile or DirectFile) and commits it. `fill`
// writes the data to the descriptor.
template <typename File, typename Fill>
CopyResult WriteThrough(const std::string& target, Fill&& fill) {
    Expected<File> file = File::Create(target);
    if (!file.ok()) return file.error();
    CopyResult result = fill(file->fd());
    if (result.ok()) result = file->Commit();
    if (!result.ok() && file->oldTargetGone()) result.error().oldTargetGone = true;
    return result;
}

// Writes through a temporary file, or straight to the target on a card that refuses one;
// `direct` is learned on the first refusal. `fill` may be called twice.
template <typename Fill>
CopyResult WriteSafely(bool& direct, const std::string& target, Fill&& fill) {
    if (!direct) {
        CopyResult result = WriteThrough<ReplacingFile>(target, fill);
        if (result.ok() || !RefusesTempFiles(result.error())) return result;
        direct = true;
    }
    return WriteThrough<DirectFile>(target, fill);
}

}  // namespace

CopyResult CardWriter::Copy(std::string_view source, const std::string& target,
                            std::optional<std::uint64_t> sourceDevice) {
    Expected<OpenSource> in = Open(source, sourceDevice);
    if (!in.ok()) return in.error();
    const std::string folder = FolderOf(target);
    return WriteSafely(direct_, target, [&](int out) -> CopyResult {
        if (lseek(in->fd.get(), 0, SEEK_SET) != 0) return SourceError(errno, in->info.st_dev);
        if (CopyResult copied = CopyData(*in, out, folder); !copied.ok()) return copied;
        // Both times: some FUSE card drivers store "now" for a time that is omitted. Best
        // effort, as for the mode: the data is what counts.
        const struct timespec times[2] = {in->info.st_atim, in->info.st_mtim};
        (void)futimens(out, times);
        return {};
    });
}

CopyResult CardWriter::Write(const std::string& target, std::string_view bytes) {
    const std::string folder = FolderOf(target);
    return WriteSafely(direct_, target, [&](int out) -> CopyResult {
        if (const int error = WriteAll(out, bytes); error != 0) return TargetError(error, folder);
        return {};
    });
}

CopyResult CardWriter::Overwrite(const std::string& target, std::string_view bytes) {
    const std::string folder = FolderOf(target);
    UniqueFd fd(open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) return TargetError(errno, folder);
    if (const int error = WriteAll(fd.get(), bytes); error != 0) return TargetError(error, folder);
    if (ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0 || fdatasync(fd.get()) != 0 ||
        !fd.close())
        return TargetError(errno, folder);
    return {};
}

bool CopyFileA(std::string_view source, std::string_view target) {
    const std::optional<std::string> diskTarget = ResolveTargetPath(target);
    return diskTarget && CardWriter().Copy(source, *diskTarget).ok();
}

}  // namespace trekvoz::platform
