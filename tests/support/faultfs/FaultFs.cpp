// A FUSE file system for the tests: passes every call through to a folder, and shows the
// faults of a memory card on command (Faults.h), read from a control file outside the mount
// whenever that file changes, and writes what reached it to a counts file after every write.
// Killing its process is a card pulled out: the kernel then fails every call on the mount
// with ENOTCONN until it is unmounted.
// Usage: trekvoz_faultfs BACKING_FOLDER MOUNT_POINT CONTROL_FILE COUNTS_FILE [SUBTYPE]
// SUBTYPE names the mount's type as the mount table shows it ("fuse.SUBTYPE"), so the mount
// can stand in for another FUSE file system (gvfs).
#define FUSE_USE_VERSION 31
#include <dirent.h>
#include <fcntl.h>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/faultfs/Faults.h"
#include "tests/support/faultfs/WrappingCard.h"

namespace {

using trekvoz::testing::Faults;
using trekvoz::testing::WrappingCard;

struct State {
    std::string backing;
    std::string control;
    std::string counts;
    struct stat controlSeen {};
    Faults faults;
    std::uint64_t grown = 0;             // bytes added to files since the faults were set
    std::uint64_t written = 0;           // bytes written since the faults were set
    std::uint64_t renamed = 0;           // renames since the faults were set
    std::uint64_t deleted = 0;           // deletions since the faults were set
    std::unique_ptr<WrappingCard> card;  // while the faults make one
    std::uint64_t created = 0;           // files created since the faults were set
    std::optional<ino_t> lyingInode;     // the file that lies, once it is created
    std::chrono::steady_clock::time_point busyUntil;  // the end of the card's last transfer
    std::map<int, std::string> openedAs;              // the name each open file was opened under
    trekvoz::testing::WriteCounts since;              // since the mount
};

State* g_state = nullptr;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Holds a read or write of `bytes` for as long as the card takes them at `rate` (0: no delay).
// The card does one transfer after another; idle time up to kIdleCredit counts towards the
// next, as the host's own time between requests (this process, the kernel's round trip)
// overlaps a real card's work on its queue. Without it a streaming writer lost ~6 % of the rate.
void TakeTime(std::uint64_t bytes, std::uint64_t rate) {
    constexpr auto kIdleCredit = std::chrono::milliseconds(2);
    if (rate == 0) return;
    const auto now = std::chrono::steady_clock::now();
    const auto start = std::max(g_state->busyUntil, now - kIdleCredit);
    g_state->busyUntil = start + std::chrono::nanoseconds(bytes * 1'000'000'000 / rate);
    std::this_thread::sleep_until(g_state->busyUntil);
}

// Reads the control file again when it has changed since the last call.
void Refresh() {
    struct stat now {};
    if (stat(g_state->control.c_str(), &now) != 0) now = {};
    if (SameFile(now, g_state->controlSeen)) return;
    g_state->controlSeen = now;
    std::ifstream in(g_state->control, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::uint64_t capacity = g_state->card ? g_state->card->capacity() : 0;
    g_state->faults = trekvoz::testing::ParseFaults(text.str());
    g_state->grown = 0;
    g_state->written = 0;
    g_state->renamed = 0;
    g_state->deleted = 0;
    g_state->created = 0;
    g_state->lyingInode.reset();
    // The card keeps what it holds while only the other faults change.
    const std::uint64_t wrap = g_state->faults.wrapCapacity;
    if (wrap == 0)
        g_state->card.reset();
    else if (!g_state->card || capacity != WrappingCard(wrap).capacity())
        g_state->card = std::make_unique<WrappingCard>(wrap);
}

std::optional<ino_t> InodeOf(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return std::nullopt;
    return info.st_ino;
}

// The file at `path` is about to go: the card forgets its blocks, and a file that lies lies
// no more (its inode may be given to the next file).
void Forget(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1) return;
    if (g_state->card) g_state->card->Cut(info.st_ino, 0);
    if (g_state->lyingInode == info.st_ino) g_state->lyingInode.reset();
}

// The flags the backing file is opened with: never O_DIRECT, which the backing folder may
// refuse, and readable, so the wrapping card can read back what was written.
int BackingFlags(int flags) {
    flags &= ~O_DIRECT;
    if ((flags & O_ACCMODE) == O_WRONLY) flags = (flags & ~O_ACCMODE) | O_RDWR;
    return flags;
}

std::string Full(const char* path) {
    return g_state->backing + path;
}

int Result(int returned) {
    return returned == 0 ? 0 : -errno;
}

// 0 when the call may go on, else the error every call gets.
int Check() {
    Refresh();
    return g_state->faults.gone ? -ENOTCONN : 0;
}

// 0 when a look-up (getattr, readdir, statfs) may go on, after the time the folder takes to
// answer it: it waits while the faults stall look-ups, until they change or the file system is
// told to end, and then takes the delay they give.
int CheckLookup() {
    if (const int error = Check()) return error;
    fuse_session* const session = fuse_get_session(fuse_get_context()->fuse);
    while (g_state->faults.stallLookups) {
        if (fuse_session_exited(session) != 0) return -EIO;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (const int error = Check()) return error;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(g_state->faults.lookupDelayUs));
    return 0;
}

int CheckChange() {
    if (const int error = Check()) return error;
    return g_state->faults.readOnly ? -EROFS : 0;
}

int Fd(const fuse_file_info* fi) {
    return static_cast<int>(fi->fh);
}

// Notes `line` in the name log, when one is asked for.
void LogName(const std::string& line) {
    if (g_state->faults.nameLog.empty()) return;
    std::ofstream(g_state->faults.nameLog, std::ios::app) << line << '\n';
}

// A phone's refusal of what it can't do, as its MTP mount answers.
int PhoneRefuses() {
    return g_state->faults.phone ? -EOPNOTSUPP : 0;
}

std::string ParentOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

std::string BaseOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
    // O_TRUNC reaches open() rather than coming as a truncation before it: a phone takes the
    // one and refuses the other.
    connection->want |= connection->capable & FUSE_CAP_ATOMIC_O_TRUNC;
    // A file's cached pages go only when a test's faults say so (keep_cache), not because
    // its time changed.
    connection->want &= ~FUSE_CAP_AUTO_INVAL_DATA;
    config->use_ino = 1;
    // Unlinking an open file removes it, as on a card, instead of hiding it.
    config->hard_remove = 1;
    config->attr_timeout = 0;
    config->entry_timeout = 0;
    config->negative_timeout = 0;
    return g_state;
}

int Getattr(const char* path, struct stat* info, fuse_file_info* fi) {
    if (const int error = CheckLookup()) return error;
    return Result(fi != nullptr ? fstat(Fd(fi), info) : lstat(Full(path).c_str(), info));
}

int Readdir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    if (const int error = CheckLookup()) return error;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(Full(path).c_str()), closedir);
    if (!dir) return -errno;
    while (const dirent* entry = readdir(dir.get()))
        if (fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags{}) != 0) break;
    return 0;
}

int Readlink(const char* path, char* buffer, size_t size) {
    if (const int error = Check()) return error;
    const ssize_t length = readlink(Full(path).c_str(), buffer, size - 1);
    if (length < 0) return -errno;
    buffer[length] = '\0';
    return 0;
}

int Mkdir(const char* path, mode_t mode) {
    if (const int error = CheckChange()) return error;
    return Result(mkdir(Full(path).c_str(), mode));
}

int Unlink(const char* path) {
    if (const int error = CheckChange()) return error;
    const std::optional<std::uint64_t> pullAfter = g_state->faults.pullAfterDeletes;
    if (pullAfter && g_state->deleted++ >= *pullAfter) kill(getpid(), SIGKILL);
    Forget(Full(path));
    return Result(unlink(Full(path).c_str()));
}

int Rmdir(const char* path) {
    if (const int error = CheckChange()) return error;
    return Result(rmdir(Full(path).c_str()));
}

int Symlink(const char* target, const char* path) {
    if (const int error = CheckChange()) return error;
    return Result(symlink(target, Full(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags) {
    if (const int error = CheckChange()) return error;
    if (flags != 0 && !g_state->faults.renameFlags) return -EINVAL;
    if (g_state->faults.renameErrno != 0) return -g_state->faults.renameErrno;
    const std::optional<std::uint64_t> pullAfter = g_state->faults.pullAfterRenames;
    if (pullAfter && g_state->renamed++ >= *pullAfter) kill(getpid(), SIGKILL);
    LogName(std::string("rename\t") + from + "\t" + to);
    if (g_state->faults.phone || g_state->faults.renameKeepsName) {
        // An MTP move changes the folder only: the file keeps its name, and success is said.
        const std::string moved = ParentOf(to) + BaseOf(from);
        if (moved != from && rename(Full(from).c_str(), Full(moved.c_str()).c_str()) != 0)
            return -errno;
        return 0;
    }
    struct stat moved {};
    struct stat replaced {};
    if (lstat(Full(from).c_str(), &moved) == 0 && lstat(Full(to).c_str(), &replaced) == 0 &&
        moved.st_ino != replaced.st_ino)
        Forget(Full(to));
    return Result(renameat2(AT_FDCWD, Full(from).c_str(), AT_FDCWD, Full(to).c_str(), flags));
}

int Chmod(const char* path, mode_t mode, fuse_file_info* fi) {
    if (const int error = CheckChange()) return error;
    if (const int refused = PhoneRefuses()) return refused;
    return Result(fi != nullptr ? fchmod(Fd(fi), mode) : chmod(Full(path).c_str(), mode));
}

int Chown(const char* path, uid_t user, gid_t group, fuse_file_info*) {
    if (const int error = CheckChange()) return error;
    return Result(lchown(Full(path).c_str(), user, group));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (const int error = CheckChange()) return error;
    if (const int refused = PhoneRefuses()) return refused;
    const int cut =
        Result(fi != nullptr ? ftruncate(Fd(fi), size) : truncate(Full(path).c_str(), size));
    struct stat info {};
    if (cut == 0 && g_state->card && lstat(Full(path).c_str(), &info) == 0)
        g_state->card->Cut(info.st_ino, static_cast<std::uint64_t>(size));
    return cut;
}

// Replaced whole, so a reader never sees half of it.
void SaveCounts() {
    const std::string fresh = g_state->counts + ".new";
    std::ofstream(fresh, std::ios::binary | std::ios::trunc)
        << trekvoz::testing::FormatWriteCounts(g_state->since);
    std::rename(fresh.c_str(), g_state->counts.c_str());
}

int Opened(const char* path, int fd, fuse_file_info* fi) {
    if (fd < 0) return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    fi->keep_cache = g_state->faults.keepCache ? 1 : 0;
    g_state->openedAs[fd] = path;
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    const bool writing = (fi->flags & O_ACCMODE) != O_RDONLY;
    if (const int error = writing ? CheckChange() : Check()) return error;
    if (writing && g_state->faults.refuseWrites) return -EOPNOTSUPP;
    // An existing file is replaced by a new upload, or not written at all.
    if (writing && (fi->flags & O_TRUNC) == 0)
        if (const int refused = PhoneRefuses()) return refused;
    return Opened(path, open(Full(path).c_str(), BackingFlags(fi->flags)), fi);
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    if (const int error = CheckChange()) return error;
    if (g_state->faults.refuseWrites) return -EOPNOTSUPP;
    LogName(std::string("create\t") + path);
    const int fd = open(Full(path).c_str(), BackingFlags(fi->flags) | O_CREAT, mode);
    if (const int error = Opened(path, fd, fi)) return error;
    if (++g_state->created == g_state->faults.lyingFile) g_state->lyingInode = InodeOf(fd);
    return 0;
}

int Read(const char* path, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    if (const int error = Check()) return error;
    const Faults& faults = g_state->faults;
    const auto from = static_cast<std::uint64_t>(offset);
    if (faults.badLength > 0 && faults.badFile == path &&
        from < faults.badOffset + faults.badLength && from + size > faults.badOffset)
        return -EIO;
    TakeTime(size, faults.readRate);
    const ssize_t got = pread(Fd(fi), buffer, size, offset);
    if (got < 0) return -errno;
    const auto length = static_cast<std::size_t>(got);
    const std::optional<ino_t> inode = InodeOf(Fd(fi));
    if (g_state->card && inode) g_state->card->Read(*inode, buffer, from, length);
    if (inode && inode == g_state->lyingInode) {
        const std::uint64_t lieEnd = faults.lieOffset + faults.lieLength;
        for (std::uint64_t at = std::max(from, faults.lieOffset);
             at < std::min(from + length, lieEnd); ++at)
            buffer[at - from] = static_cast<char>(~buffer[at - from]);
    }
    return static_cast<int>(got);
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    if (const int error = CheckChange()) return error;
    const Faults& faults = g_state->faults;
    TakeTime(size, faults.writeRate);
    struct stat info {};
    if (fstat(Fd(fi), &info) != 0) return -errno;
    // An upload goes on at its end only.
    if (offset != info.st_size)
        if (const int refused = PhoneRefuses()) return refused;
    // The card fills by the bytes of this write past the old end; a hole before them, left
    // by a write past the end, takes no room and must not cut more than the write holds.
    const auto end = static_cast<std::uint64_t>(offset) + size;
    const auto length = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t growth =
        end > length ? end - std::max(length, static_cast<std::uint64_t>(offset)) : 0;
    if (faults.writeErrno != 0 && growth > 0) {
        if (g_state->grown >= faults.writeAfter) return -faults.writeErrno;
        const std::uint64_t room = faults.writeAfter - g_state->grown;
        if (growth > room) {
            size -= growth - room;  // a short write up to the limit
            growth = room;
        }
    }
    bool pull = false;
    if (faults.pullAfter && g_state->written + size >= *faults.pullAfter) {
        size = *faults.pullAfter - g_state->written;
        pull = true;
    }
    const ssize_t put = pwrite(Fd(fi), buffer, size, offset);
    // Dies before it answers, as a card pulled out in the middle of a write.
    if (pull) kill(getpid(), SIGKILL);
    if (put < 0) return -errno;
    if (g_state->card && put > 0)
        g_state->card->Wrote(info.st_ino, Fd(fi), static_cast<std::uint64_t>(offset),
                             static_cast<std::size_t>(put));
    g_state->grown += growth;
    g_state->written += static_cast<std::uint64_t>(put);
    g_state->since.written += static_cast<std::uint64_t>(put);
    g_state->since.writtenTo[g_state->openedAs[Fd(fi)]] += static_cast<std::uint64_t>(put);
    SaveCounts();
    return static_cast<int>(put);
}

int Statfs(const char*, struct statvfs* info) {
    if (const int error = CheckLookup()) return error;
    if (g_state->faults.statfsErrno != 0) return -g_state->faults.statfsErrno;
    if (statvfs(g_state->backing.c_str(), info) != 0) return -errno;
    if (const std::uint64_t advertised = g_state->faults.advertisedBytes; advertised > 0) {
        const std::uint64_t used = g_state->card ? g_state->card->used() : 0;
        info->f_bsize = info->f_frsize = WrappingCard::kBlock;
        info->f_blocks = advertised / WrappingCard::kBlock;
        info->f_bfree = info->f_bavail =
            info->f_blocks - std::min<std::uint64_t>(used / WrappingCard::kBlock, info->f_blocks);
    }
    // A device that gives no size.
    if (g_state->faults.noSize) info->f_blocks = info->f_bfree = info->f_bavail = 0;
    return 0;
}

int Flush(const char*, fuse_file_info*) {
    return Check();
}

int Release(const char*, fuse_file_info* fi) {
    g_state->openedAs.erase(Fd(fi));
    close(Fd(fi));
    return 0;
}

int Fsync(const char*, int dataOnly, fuse_file_info* fi) {
    if (const int error = Check()) return error;
    if (g_state->faults.phone) return 0;  // it does nothing there
    // A slow card's time is all in its writes, which have taken it already; the backing
    // disk's own flush is no part of that card, and blocking this one thread on it held up
    // the next file's writes (about 1 % of the rate over files of 2 MB).
    if (g_state->faults.writeRate > 0) return 0;
    return Result(dataOnly != 0 ? fdatasync(Fd(fi)) : fsync(Fd(fi)));
}

int Fsyncdir(const char*, int, fuse_file_info*) {
    return Check();
}

timespec Rounded(timespec time) {
    if (time.tv_nsec == UTIME_NOW || time.tv_nsec == UTIME_OMIT) return time;
    return {time.tv_sec - time.tv_sec % 2, 0};
}

off_t Lseek(const char*, off_t offset, int whence, fuse_file_info* fi) {
    if (const int error = Check()) return error;
    if (const int refused = PhoneRefuses()) return refused;
    const off_t at = lseek(Fd(fi), offset, whence);
    return at < 0 ? -errno : at;
}

int Utimens(const char* path, const timespec times[2], fuse_file_info* fi) {
    if (const int error = CheckChange()) return error;
    if (const int refused = PhoneRefuses()) return refused;
    if (g_state->faults.timesIgnored) return 0;
    timespec stored[2] = {times[0], times[1]};
    if (g_state->faults.roundTimes) {
        stored[0] = Rounded(times[0]);
        stored[1] = Rounded(times[1]);
    }
    if (fi != nullptr) return Result(futimens(Fd(fi), stored));
    return Result(utimensat(AT_FDCWD, Full(path).c_str(), stored, AT_SYMLINK_NOFOLLOW));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: %s BACKING_FOLDER MOUNT_POINT CONTROL_FILE COUNTS_FILE [SUBTYPE]\n",
                     argv[0]);
        return 2;
    }
    State state;
    state.backing = argv[1];
    state.control = argv[3];
    state.counts = argv[4];
    g_state = &state;

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = Getattr;
    operations.readdir = Readdir;
    operations.readlink = Readlink;
    operations.mkdir = Mkdir;
    operations.unlink = Unlink;
    operations.rmdir = Rmdir;
    operations.symlink = Symlink;
    operations.rename = Rename;
    operations.chmod = Chmod;
    operations.chown = Chown;
    operations.truncate = Truncate;
    operations.open = Open;
    operations.create = Create;
    operations.read = Read;
    operations.write = Write;
    operations.statfs = Statfs;
    operations.flush = Flush;
    operations.release = Release;
    operations.fsync = Fsync;
    operations.fsyncdir = Fsyncdir;
    operations.utimens = Utimens;
    operations.lseek = Lseek;

    // Foreground and single-threaded: the faults are counted in one place, call after call.
    std::vector<std::string> args = {argv[0], "-f", "-s", "-o", "fsname=trekvoz-faultfs", argv[2]};
    if (argc == 6) args.insert(args.end() - 1, {"-o", std::string("subtype=") + argv[5]});
    std::vector<char*> pointers;
    pointers.reserve(args.size());
    for (std::string& arg : args) pointers.push_back(arg.data());
    return fuse_main(static_cast<int>(pointers.size()), pointers.data(), &operations, &state);
}
