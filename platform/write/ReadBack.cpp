#include "platform/write/ReadBack.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>

#include "platform/system/RegularFile.h"
#include "platform/system/UniqueFd.h"
#include "platform/write/TargetFile.h"

namespace trekvoz::platform {

namespace {

// O_DIRECT wants the buffer, the offsets and the lengths aligned to the device's blocks.
constexpr std::size_t kAlignment = 4096;
// Small enough that a stop between two reads comes soon on a slow card.
constexpr std::size_t kChunk = 256 * 1024;

struct FreeAligned {
    void operator()(char* buffer) const { std::free(buffer); }
};
using AlignedBuffer = std::unique_ptr<char, FreeAligned>;

AlignedBuffer NewBuffer(std::size_t bytes) {
    auto* buffer = static_cast<char*>(std::aligned_alloc(kAlignment, bytes));
    if (buffer == nullptr) throw std::bad_alloc();
    return AlignedBuffer(buffer);
}

struct Mapping {
    void* address = MAP_FAILED;
    std::size_t length = 0;
    Mapping(int fd, std::size_t bytes) : length(bytes) {
        address = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (address != MAP_FAILED) munmap(address, length);
    }
};

// Whether any of the file's pages is still in memory; a file that can't be asked counts as
// one whose pages stayed.
bool PagesStayed(int fd, std::uint64_t size) {
    if (size == 0) return false;
    const Mapping mapping(fd, size);
    if (mapping.address == MAP_FAILED) return true;
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    if (mincore(mapping.address, mapping.length, resident.data()) != 0) return true;
    return std::ranges::any_of(resident, [](unsigned char bits) { return (bits & 1) != 0; });
}

struct Opened {
    UniqueFd fd;
    std::uint64_t size = 0;
    ReadPath path = ReadPath::PagesDropped;
};

// Opens the file for a read that reaches the medium: its pages dropped, or O_DIRECT where
// they stay.
CopyExpected<Opened> OpenPastTheCache(const std::string& path) {
    const std::string folder = FolderOf(path);
    OpenedFile file = OpenRegularFile(path, O_NOFOLLOW);
    if (!file.fd.valid()) return TargetError(file.error, folder);
    Opened opened{std::move(file.fd), static_cast<std::uint64_t>(file.info.st_size)};
    // Clean pages go; the flush before the read-back made them clean.
    (void)posix_fadvise(opened.fd.get(), 0, 0, POSIX_FADV_DONTNEED);
    if (!PagesStayed(opened.fd.get(), opened.size)) return opened;
    OpenedFile direct = OpenRegularFile(path, O_NOFOLLOW | O_DIRECT);
    if (direct.fd.valid()) {
        opened.fd = std::move(direct.fd);
        opened.path = ReadPath::Direct;
    } else if (direct.error == EINVAL) {
        opened.path = ReadPath::MaybeCached;
    } else {
        return TargetError(direct.error, folder);
    }
    return opened;
}

// Reads up to `length` bytes at `offset`; short only at the file's end.
CopyExpected<std::size_t> ReadAt(int fd, char* buffer, std::size_t length, std::uint64_t offset,
                                 const std::string& folder) {
    std::size_t got = 0;
    while (got < length) {
        const ssize_t read =
            pread(fd, buffer + got, length - got, static_cast<off_t>(offset + got));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return TargetError(errno, folder);
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
        // An O_DIRECT read can't go on from an unaligned end: that was the file's tail.
        if (got % kAlignment != 0) break;
    }
    return got;
}

}  // namespace

CopyExpected<ReadBackResult> ReadBackFile(const std::string& path, const ContentDigest& written,
                                          ReadPace* pace) {
    CopyExpected<Opened> opened = OpenPastTheCache(path);
    if (!opened.ok()) return opened.error();
    ReadBackResult result{false, opened->path};
    if (opened->size != written.size) return result;
    const std::string folder = FolderOf(path);
    const AlignedBuffer buffer = NewBuffer(kChunk);
    ContentHasher hasher;
    std::uint64_t offset = 0;
    for (;;) {
        const CopyExpected<std::size_t> got =
            ReadAt(opened->fd.get(), buffer.get(), kChunk, offset, folder);
        if (!got.ok()) return got.error();
        if (*got == 0) break;
        hasher.Add(std::string_view(buffer.get(), *got));
        offset += *got;
        if (pace != nullptr && !pace->Read(*got)) return GivenUpCopy();
        if (*got < kChunk) break;
    }
    const ContentDigest read = hasher.Finish();
    result.same = read.size == written.size && read.hash == written.hash;
    return result;
}

CopyExpected<ReadBackResult> ReadBackBlocks(const std::string& path, const ContentDigest& written,
                                            const std::vector<std::size_t>& blocks,
                                            ReadPace* pace) {
    CopyExpected<Opened> opened = OpenPastTheCache(path);
    if (!opened.ok()) return opened.error();
    ReadBackResult result{false, opened->path};
    if (opened->size != written.size) return result;
    const std::string folder = FolderOf(path);
    const AlignedBuffer buffer = NewBuffer(ContentDigest::kBlockBytes);
    for (const std::size_t block : blocks) {
        if (block >= written.blocks.size()) continue;
        const std::uint64_t offset = block * ContentDigest::kBlockBytes;
        const std::uint64_t length = std::min(ContentDigest::kBlockBytes, written.size - offset);
        const CopyExpected<std::size_t> got =
            ReadAt(opened->fd.get(), buffer.get(), ContentDigest::kBlockBytes, offset, folder);
        if (!got.ok()) return got.error();
        if (*got != length || HashOf(std::string_view(buffer.get(), *got)) != written.blocks[block])
            return result;
        if (pace != nullptr && !pace->Read(*got)) return GivenUpCopy();
    }
    result.same = true;
    return result;
}

CopyResult CheckOnMedium(const std::string& path, const ContentDigest& written, ReadPace* pace,
                         ReadPath& how) {
    const CopyExpected<ReadBackResult> read = ReadBackFile(path, written, pace);
    if (!read.ok()) return read.error();
    how = read->path;
    if (read->same) return {};
    CopyError wrong;
    wrong.cause = CopyCause::ReadBackWrong;
    return wrong;
}

std::vector<std::size_t> SampleBlocks(const ContentDigest& written) {
    std::vector<std::size_t> blocks;
    const std::size_t count = written.blocks.size();
    constexpr std::size_t kStride = kSampleStride / ContentDigest::kBlockBytes;
    for (std::size_t block = 0; block < count; block += kStride) blocks.push_back(block);
    if (count > 0 && blocks.back() != count - 1) blocks.push_back(count - 1);
    return blocks;
}

}  // namespace trekvoz::platform
