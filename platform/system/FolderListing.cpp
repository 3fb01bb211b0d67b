#include "platform/system/FolderListing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>

#include "platform/system/DirHandle.h"
#include "platform/system/UniqueFd.h"
#include "platform/text/Utf8.h"

namespace trekvoz::platform {

namespace {

EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::File;
    if (S_ISDIR(mode)) return EntryKind::Directory;
    return EntryKind::Other;
}

bool SameStamp(const FileStamp& a, const FileStamp& b) {
    return a.device == b.device && a.inode == b.inode && SameInstant(a.modified, b.modified);
}

}  // namespace

std::optional<FolderListing> FolderListing::Read(std::string_view folder,
                                                 const std::stop_token& stop) {
    FolderListing listing;
    const PathStatus status = ProbePath(folder);
    if (status.kind != EntryKind::Directory) return listing;
    listing.exists_ = true;
    listing.diskPath_ = status.diskPath;
    listing.stamp_ = status.stamp;
    const UniqueFd fd(open(status.diskPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that can't be read shows no entries, as a failed listing does.
    if (!fd.valid()) return listing;
    const DirHandle dir(fdopendir(fcntl(fd.get(), F_DUPFD_CLOEXEC, 0)));
    if (!dir) return listing;
    while (const dirent* item = readdir(dir.get())) {
        if (stop.stop_requested()) return std::nullopt;
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        // With the attributes the look-up of the name brought: a FUSE file system that caches
        // none (a phone's MTP mount) is asked once per entry, not a second time.
        struct statx info {};
        Entry entry;
        if (statx(fd.get(), item->d_name, AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC,
                  STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_INO, &info) == 0) {
            entry.kind = KindOf(info.stx_mode);
            entry.size = info.stx_size;
            entry.modified = {static_cast<time_t>(info.stx_mtime.tv_sec),
                              static_cast<long>(info.stx_mtime.tv_nsec)};
            entry.id = {makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
        }
        listing.entries_.emplace(name, entry);
        NoteFoldedName(listing.folded_, name);
    }
    return listing;
}

std::vector<std::string> FolderListing::Names() const {
    std::vector<std::string> names;
    names.reserve(entries_.size());
    for (const auto& entry : entries_) names.push_back(entry.first);
    std::ranges::sort(names);
    return names;
}

std::vector<std::string> FolderListing::Folders() const {
    std::vector<std::string> folders;
    for (const auto& [name, entry] : entries_)
        if (entry.kind == EntryKind::Directory) folders.push_back(name);
    std::ranges::sort(folders);
    return folders;
}

TargetStatus FolderListing::Find(std::string_view name) const {
    TargetStatus status;
    auto found = entries_.find(std::string(name));
    if (found == entries_.end()) {
        const std::optional<std::string> key = FoldCase(name);
        const auto match = key ? folded_.find(*key) : folded_.end();
        if (match == folded_.end()) return status;
        found = entries_.find(match->second);
    }
    status.diskPath = diskPath_ + (diskPath_.ends_with('/') ? "" : "/") + found->first;
    status.kind = found->second.kind;
    status.size = found->second.size;
    status.modified = found->second.modified;
    status.id = found->second.id;
    return status;
}

bool FolderUnchanged(std::string_view folder, const FileStamp& stamp) {
    const PathStatus now = ProbePath(folder);
    return now.kind == EntryKind::Directory && SameStamp(now.stamp, stamp);
}

}  // namespace trekvoz::platform
