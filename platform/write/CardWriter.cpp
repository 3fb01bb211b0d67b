#include "platform/write/CardWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/system/FileSystem.h"
#include "platform/system/FreeSpace.h"
#include "platform/system/RegularFile.h"
#include "platform/system/SourceFile.h"
#include "platform/system/UniqueFd.h"
#include "platform/write/DirectFile.h"
#include "platform/write/InPlaceFile.h"
#include "platform/write/ReplacingFile.h"
#include "platform/write/TargetFile.h"

namespace trekvoz::platform {

namespace {

// Without a pace to say otherwise: small enough that the medium writes one chunk while the
// next is copied, so the flush at the end waits for little more than the last one (an 8 MiB
// chunk left a 5 MB song's whole write-back to the flush).
constexpr off_t kChunk = 1024 * 1024;

// How far apart a time read back may be from the one set: FAT stores times in steps of 2 s.
constexpr std::int64_t kTimeToleranceSeconds = 2;

// Where the card refuses a temporary file or a rename into place.
bool RefusesTempFiles(const CopyError& error) {
    return error.side == CopySide::Target && (error.error == EPERM || error.error == ENOTSUP ||
                                              error.error == ENOSYS || error.error == EXDEV);
}

CopyExpected<OpenedFile> Open(std::string_view source, std::optional<std::uint64_t> device) {
    OpenedFile opened = OpenSourceFile(source);
    if (opened.error != 0) return SourceError(opened.error, device);
    return opened;
}

// A descriptor of the program's own, its offset shared: each copy seeks to the start.
CopyExpected<OpenedFile> Open(const UniqueFd& staged) {
    OpenedFile opened;
    opened.fd = UniqueFd(fcntl(staged.get(), F_DUPFD_CLOEXEC, 0));
    if (!opened.fd.valid() || fstat(opened.fd.get(), &opened.info) != 0)
        return SourceError(errno, std::nullopt);
    return opened;
}

// Counts what a copy has written, starts each chunk's way to the medium and lets the pace
// hold the copy back or give it up.
class ChunkPacer final {
  public:
    ChunkPacer(int out, CopyPace* pace) : out_(out), pace_(pace) {
        if (pace_ != nullptr) pace_->Began();
    }

    int out() const { return out_; }
    off_t chunk() const {
        if (pace_ == nullptr) return kChunk;
        const auto most = static_cast<std::uint64_t>(kChunk);
        return static_cast<off_t>(std::clamp<std::uint64_t>(pace_->ChunkBytes(), 1, most));
    }

    // After a chunk of `bytes`; GivenUp when the pace gives the copy up.
    CopyResult Wrote(off_t bytes) {
        // Only a hint: fdatasync reports the real outcome.
        (void)sync_file_range(out_, written_, bytes, SYNC_FILE_RANGE_WRITE);
        written_ += bytes;
        if (pace_ == nullptr) return {};
        auto fresh = static_cast<std::uint64_t>(bytes);
        for (;;) {
            const PaceStep step =
                pace_->Wrote(fresh, static_cast<std::uint64_t>(written_ - settled_));
            if (step == PaceStep::GiveUp) return GivenUpCopy();
            if (step == PaceStep::Go || settled_ == written_) return {};
            Settle();
            fresh = 0;
        }
    }

  private:
    // Waits for the oldest chunk not known to be on the medium: one at a time, so that the
    // pace can give the copy up between them.
    void Settle() {
        const off_t length = std::min(chunk(), written_ - settled_);
        (void)sync_file_range(
            out_, settled_, length,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        settled_ += length;
    }

    int out_;
    CopyPace* pace_;
    off_t written_ = 0;
    off_t settled_ = 0;
};

// Copies with copy_file_range until the end, its first error or the copy given up. Its errno can't
// tell which side failed, so the plain loop then takes over and meets the error itself; it does so
// as well where the kernel copy is not supported.
CopyResult KernelCopy(int in, ChunkPacer& pacer) {
    for (;;) {
        const auto chunk = static_cast<std::size_t>(pacer.chunk());
        const ssize_t moved = copy_file_range(in, nullptr, pacer.out(), nullptr, chunk, 0);
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return {};
        if (CopyResult paced = pacer.Wrote(moved); !paced.ok()) return paced;
    }
}

// Copies the rest with read and write; both descriptors' offsets continue where the kernel
// copy stopped. `hasher`, when given, hears every byte written.
CopyResult PlainCopy(const OpenedFile& in, ChunkPacer& pacer, const std::string& folder,
                     ContentHasher* hasher) {
    std::vector<char> buffer(static_cast<std::size_t>(kChunk));
    for (;;) {
        const ssize_t got =
            read(in.fd.get(), buffer.data(), static_cast<std::size_t>(pacer.chunk()));
        if (got < 0) {
            if (errno == EINTR) continue;
            return SourceError(errno, in.info.st_dev);
        }
        if (got == 0) return {};
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(got));
        if (const int error = WriteAll(pacer.out(), chunk); error != 0)
            return TargetError(error, folder);
        if (hasher != nullptr) hasher->Add(chunk);
        if (CopyResult paced = pacer.Wrote(got); !paced.ok()) return paced;
    }
}

// The whole source, from its start, into `out`, with the source's times where the
// destination keeps them. With a `hasher`, through the program's own buffer, so that every
// byte written is hashed.
CopyResult CopyFrom(const OpenedFile& in, int out, const std::string& folder, CopyPace* pace,
                    ContentHasher* hasher, bool keepTimes) {
    if (lseek(in.fd.get(), 0, SEEK_SET) != 0) return SourceError(errno, in.info.st_dev);
    ChunkPacer pacer(out, pace);
    // copy_file_range may also stop early with 0 where it can't copy (some special file
    // systems): the plain loop finishes whatever is left and meets the true end itself.
    if (hasher == nullptr) {
        if (CopyResult copied = KernelCopy(in.fd.get(), pacer); !copied.ok()) return copied;
    }
    if (CopyResult copied = PlainCopy(in, pacer, folder, hasher); !copied.ok()) return copied;
    if (!keepTimes) return {};
    // Both times: some FUSE card drivers store "now" for a time that is omitted. A refusal
    // is a time not kept (TargetCall::KeepTimesOrMode), never a failure: the data is what
    // counts.
    const struct timespec times[2] = {in.info.st_atim, in.info.st_mtim};
    (void)futimens(out, times);
    return {};
}

// The digest of the source's bytes, read again from its start.
CopyExpected<ContentDigest> DigestOfSource(const OpenedFile& in) {
    ContentHasher hasher;
    if (const int error = hasher.AddFile(in.fd.get()); error != 0)
        return SourceError(error, in.info.st_dev);
    return hasher.Finish();
}

// An I/O error from a device that reports every fault so (gvfs): a full device when its free
// space is below what the file still needed, or 0; a pulled one when the folder is gone.
CopyError TellIoErrorApart(CopyError error, const std::string& folder, std::uint64_t stillNeeded) {
    if (!DirectoryExists(folder)) {
        error.cause = CopyCause::MediumGone;
        return error;
    }
    const std::optional<DiskSpace> space = SpaceOf(folder);
    const bool full = space && (space->availableBytes <= 0 ||
                                static_cast<std::uint64_t>(space->availableBytes) < stillNeeded);
    error.cause = full ? CopyCause::NoSpace : CopyCause::DeviceFails;
    return error;
}

// The bytes in the file open at `fd`; 0 when unknown.
std::uint64_t WrittenTo(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The read-back's chunks, told to the copy's pace.
class ReadBackPace final : public ReadPace {
  public:
    explicit ReadBackPace(CopyPace* pace) : pace_(pace) {}
    bool Read(std::uint64_t bytes) override {
        return pace_ == nullptr || pace_->ReadBack(bytes) != PaceStep::GiveUp;
    }

  private:
    CopyPace* pace_;
};

// Writes the content through `File` (ReplacingFile, DirectFile or InPlaceFile) and commits
// it. `fill` writes the data to the descriptor; `check` looks at the written file before it is
// committed. On a destination that reports every fault as an I/O error, one is told apart,
// `size` being the bytes the file is to hold.
template <typename File, typename Fill, typename Check>
CopyResult WriteThrough(const std::string& target, const DestinationTraits& destination,
                        std::uint64_t size, Fill&& fill, Check&& check) {
    CopyExpected<File> file = File::Create(target);
    if (!file.ok()) return file.error();
    CopyResult result = fill(file->fd());
    const std::uint64_t written = WrittenTo(file->fd());
    if (result.ok()) result = check(*file);
    if (result.ok()) result = file->Commit();
    if (result.ok()) return result;
    if (destination.kind != DestinationKind::Card && result.error().error == EIO &&
        result.error().side == CopySide::Target)
        result = TellIoErrorApart(result.error(), FolderOf(target), size - std::min(size, written));
    if (file->oldTargetGone()) result.error().oldTargetGone = true;
    return result;
}

// Flushes a written file and reads it back against `written`. `localCopy`: the mount may
// answer reads from a copy on this computer (kio-fuse).
template <typename File>
CopyResult ReadBack(File& file, const ContentDigest& written, CopyPace* pace, bool localCopy,
                    bool& mayHaveReadTheCache) {
    if (CopyResult flushed = file.Flush(); !flushed.ok()) return flushed;
    ReadBackPace readPace(pace);
    ReadPath how = ReadPath::PagesDropped;
    CopyResult checked = CheckOnMedium(file.path(), written, &readPace, how);
    mayHaveReadTheCache = mayHaveReadTheCache || localCopy || how == ReadPath::MaybeCached;
    if (!checked.ok()) checked.error().oldTargetGone = file.oldTargetGone();
    return checked;
}

ContentDigest DigestOf(std::string_view bytes) {
    ContentHasher hasher;
    hasher.Add(bytes);
    return hasher.Finish();
}

}  // namespace

template <typename Fill, typename Check>
CopyResult CardWriter::WriteSafely(const std::string& target, std::uint64_t size, Fill&& fill,
                                   Check&& check) {
    if (destination_.canRename && !direct_) {
        CopyResult result = WriteThrough<ReplacingFile>(target, destination_, size, fill, check);
        renamed_ = renamed_ || result.ok();
        if (result.ok()) return result;
        if (result.error().cause == CopyCause::CantRename) {
            // Learned: every later file is written once under its name, this one again.
            destination_.canRename = false;
        } else if (RefusesTempFiles(result.error())) {
            direct_ = true;
        } else {
            return result;
        }
    }
    if (!destination_.canRename)
        return WriteThrough<InPlaceFile>(target, destination_, size, fill, check);
    return WriteThrough<DirectFile>(target, destination_, size, fill, check);
}

void CardWriter::LearnTimes(const std::string& target, const struct timespec& sourceTime) {
    if (timesLearned_ || !destination_.keepsTimes) return;
    timesLearned_ = true;
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0) return;
    const std::int64_t apart = static_cast<std::int64_t>(info.st_mtim.tv_sec) - sourceTime.tv_sec;
    if (apart > kTimeToleranceSeconds || apart < -kTimeToleranceSeconds)
        destination_.keepsTimes = false;
}

CopyResult CardWriter::CopyContent(const OpenedFile& in, int out, const std::string& folder,
                                   CopyPace* pace) {
    if (readBack_) {
        // The read-back compares the card's blocks with the bytes as they were written.
        ContentHasher hasher;
        CopyResult copied = CopyFrom(in, out, folder, pace, &hasher, destination_.keepsTimes);
        lastWritten_ = hasher.Finish();
        return copied;
    }
    CopyResult copied = CopyFrom(in, out, folder, pace, nullptr, destination_.keepsTimes);
    if (!copied.ok() || !hash_) return copied;
    if (later_ != nullptr) {
        UniqueFd source(fcntl(in.fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!source.valid()) return SourceError(errno, in.info.st_dev);
        lastWritten_ = ContentDigest{};
        lastWritten_.size = static_cast<std::uint64_t>(in.info.st_size);
        later_->Hash(std::move(source));
        return copied;
    }
    CopyExpected<ContentDigest> digest = DigestOfSource(in);
    if (!digest.ok()) return digest.error();
    lastWritten_ = std::move(*digest);
    return {};
}

CopyResult CardWriter::Copy(std::string_view source, const std::string& target,
                            std::optional<std::uint64_t> sourceDevice, CopyPace* pace) {
    const CopyExpected<OpenedFile> in = Open(source, sourceDevice);
    if (!in.ok()) return in.error();
    return CopyOpened(*in, target, pace);
}

CopyResult CardWriter::Copy(const UniqueFd& staged, const std::string& target, CopyPace* pace) {
    const CopyExpected<OpenedFile> in = Open(staged);
    if (!in.ok()) return in.error();
    return CopyOpened(*in, target, pace);
}

CopyResult CardWriter::CopyOpened(const OpenedFile& in, const std::string& target, CopyPace* pace) {
    const std::string folder = FolderOf(target);
    const auto fill = [&](int out) { return CopyContent(in, out, folder, pace); };
    const CopyResult copied = WriteSafely(
        target, static_cast<std::uint64_t>(in.info.st_size), fill, [&](auto& file) -> CopyResult {
            if (!readBack_) return {};
            return ReadBack(file, lastWritten_, pace, destination_.readsMayHitLocalCopy,
                            mayHaveReadTheCache_);
        });
    if (copied.ok()) LearnTimes(target, in.info.st_mtim);
    return copied;
}

CopyExpected<ReplacingFile> CardWriter::CopyUncommitted(std::string_view source,
                                                        const std::string& target,
                                                        std::optional<std::uint64_t> sourceDevice,
                                                        CopyPace& pace) {
    const CopyExpected<OpenedFile> in = Open(source, sourceDevice);
    if (!in.ok()) return in.error();
    return CopyOpenedUncommitted(*in, target, pace);
}

CopyExpected<ReplacingFile> CardWriter::CopyUncommitted(const UniqueFd& staged,
                                                        const std::string& target, CopyPace& pace) {
    const CopyExpected<OpenedFile> in = Open(staged);
    if (!in.ok()) return in.error();
    return CopyOpenedUncommitted(*in, target, pace);
}

CopyExpected<ReplacingFile> CardWriter::CopyOpenedUncommitted(const OpenedFile& in,
                                                              const std::string& target,
                                                              CopyPace& pace) {
    CopyExpected<ReplacingFile> file = ReplacingFile::Create(target);
    if (!file.ok()) return file.error();
    if (CopyResult copied = CopyContent(in, file->fd(), FolderOf(target), &pace); !copied.ok())
        return copied.error();
    return file;
}

CopyResult CardWriter::Write(const std::string& target, std::string_view bytes) {
    const std::string folder = FolderOf(target);
    if (hashes()) lastWritten_ = DigestOf(bytes);
    const auto fill = [&](int out) -> CopyResult {
        if (const int error = WriteAll(out, bytes); error != 0) return TargetError(error, folder);
        return {};
    };
    return WriteSafely(target, bytes.size(), fill, [&](auto& file) -> CopyResult {
        if (!readBack_) return {};
        return ReadBack(file, lastWritten_, nullptr, destination_.readsMayHitLocalCopy,
                        mayHaveReadTheCache_);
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
    if (!readBack_) return {};
    lastWritten_ = DigestOf(bytes);
    ReadPath how = ReadPath::PagesDropped;
    CopyResult checked = CheckOnMedium(target, lastWritten_, nullptr, how);
    mayHaveReadTheCache_ = mayHaveReadTheCache_ || how == ReadPath::MaybeCached;
    return checked;
}

bool CopyFileA(std::string_view source, std::string_view target) {
    const std::optional<std::string> diskTarget = ResolveTargetPath(target);
    return diskTarget && CardWriter().Copy(source, *diskTarget).ok();
}

}  // namespace trekvoz::platform
