#include "platform/system/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/system/DirHandle.h"
#include "platform/system/MountInfo.h"
#include "platform/system/PathParts.h"
#include "platform/text/Utf8.h"

namespace trekvoz::platform {

namespace {

struct FoldedPath {
    std::string path;
    bool wantsDirectory = false;  // written with a trailing "/", "." or ".."
};

// The parts are views into `path`, which must outlive them. Empty parts are dropped: "/a//b" gives
// "a" and "b".
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const std::size_t slash = std::min(path.find('/'), path.size());
        if (slash > 0) parts.push_back(path.substr(0, slash));
        path.remove_prefix(std::min(slash + 1, path.size()));
    }
    return parts;
}

// An empty folder stands for the working folder and adds no slash, so the result stays relative.
std::string Join(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += name;
    return joined;
}

// No empty component and none that starts with a dot. One pass: string_view::find of "//"
// would search for every "/" anew.
bool NothingToFold(std::string_view path) {
    // A wrong "no" costs only the full pass: ".hidden" takes it and comes out unchanged.
    if (path.starts_with('.') || path.ends_with('/')) return false;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        if (path[i] == '/' && (path[i + 1] == '/' || path[i + 1] == '.')) return false;
    return true;
}

// Folds "." and ".." without looking at the disk, as Windows does: "missing/../a" is "a".
// A ".." above the root stays at the root; one above a relative start is kept. One pass into
// the result: this runs once for every playlist line.
std::optional<FoldedPath> FoldDots(std::string_view path) {
    // The system calls would end the path at an embedded null and look up something else.
    if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
    if (NothingToFold(path)) return FoldedPath{std::string(path), false};
    const bool absolute = path.front() == '/';
    FoldedPath folded;
    std::string& kept = folded.path;
    kept.reserve(path.size() + 1);
    if (absolute) kept.push_back('/');
    const std::size_t base = kept.size();  // the root is never folded away
    // Where the last kept component starts: 3 for "/a/b", and `base` when there is only one.
    const auto lastKept = [&] {
        const std::size_t slash = kept.rfind('/');
        return slash == std::string::npos || slash < base ? base : slash + 1;
    };
    std::string_view last;
    for (std::string_view rest = path; !rest.empty();) {
        const std::size_t slash = std::min(rest.find('/'), rest.size());
        const std::string_view part = rest.substr(0, slash);
        rest.remove_prefix(std::min(slash + 1, rest.size()));
        if (part.empty()) continue;
        last = part;
        if (part == ".") continue;
        if (part == "..") {
            const std::size_t start = lastKept();
            // A ".." takes the component before it and its slash: "/a/b" is cut to "/a", then to
            // "/". A kept ".." can't be taken back, so "../.." stays whole.
            if (kept.size() > base && std::string_view(kept).substr(start) != "..") {
                kept.resize(start > base ? start - 1 : base);
                continue;
            }
            if (absolute) continue;
        }
        if (kept.size() > base) kept.push_back('/');
        kept.append(part);
    }
    folded.wantsDirectory = path.back() == '/' || last == "." || last == "..";
    // "a/.." folds to nothing, which means the working folder.
    if (kept.empty()) kept.push_back('.');
    return folded;
}

// A path written as a folder ("song.mp3/") that leads to anything else gets the default status
// with no disk path, just as if nothing were found.
PathStatus StatusOf(const struct stat& info, std::string diskPath, bool wantsDirectory) {
    PathStatus status;
    if (S_ISDIR(info.st_mode)) {
        status.kind = EntryKind::Directory;
    } else if (wantsDirectory) {
        return status;
    } else if (S_ISREG(info.st_mode)) {
        status.kind = EntryKind::File;
        status.size = static_cast<std::uint64_t>(info.st_size);
    } else {
        status.kind = EntryKind::Other;
    }
    status.diskPath = std::move(diskPath);
    status.stamp = {info.st_dev, info.st_ino, info.st_mtim};
    return status;
}

}  // namespace

PathStatus PathResolver::Probe(std::string_view path) {
    std::optional<FoldedPath> folded = FoldDots(path);
    if (!folded) return {};
    struct stat info {};
    if (StatPath(folded->path, info) == 0)
        return StatusOf(info, std::move(folded->path), folded->wantsDirectory);
    // Other errors, such as a refused permission, say nothing about the spelling, so no folder is
    // listed for them.
    if (errno != ENOENT && errno != ENOTDIR) return {};
    return ProbeIgnoringCase(folded->path, folded->wantsDirectory);
}

// Gives what stat() gives, but from the second look-up in a row in the same folder it goes through
// a descriptor of that folder, so the kernel need not walk the whole path again. For "/m/a",
// "/m/b", "/m/c" the first is a plain stat, the second opens "/m", the third reuses it.
int PathResolver::StatPath(const std::string& path, struct stat& info) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return stat(path.c_str(), &info);
    const std::string_view folder(path.data(), slash);
    if (folder != lastFolder_) {
        // The first look-up in a folder costs one stat, as it would without any of this.
        lastFolder_.assign(folder);
        lastFolderTried_ = false;
        lastFolderFd_ = UniqueFd();
        return stat(path.c_str(), &info);
    }
    if (!lastFolderTried_) {
        // Set before the open, so a folder that can't be opened is not tried again for each of its
        // files.
        lastFolderTried_ = true;
        lastFolderFd_ = UniqueFd(open(lastFolder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!lastFolderFd_.valid()) return stat(path.c_str(), &info);
    // No flags: a symbolic link is followed, as with stat() above.
    return fstatat(lastFolderFd_.get(), path.c_str() + slash + 1, &info, 0);
}

// Walks down one component at a time, preferring the exact spelling and listing a folder only
// where that is missing. With "/music/song.mp3" on disk, "/Music/Song.MP3" first becomes "/music",
// then "/music/song.mp3". A choice once made is not taken back.
PathStatus PathResolver::ProbeIgnoringCase(const std::string& folded, bool wantsDirectory) {
    std::string current = folded.front() == '/' ? "/" : "";
    for (const std::string_view part : Components(folded)) {
        std::string exact = Join(current, part);
        struct stat info {};
        // After folding, ".." is left only at a relative start and is taken as it stands. The
        // exact stat comes last, so errno below is its own.
        if (part == ".." || stat(exact.c_str(), &info) == 0) {
            current = std::move(exact);
            continue;
        }
        if (errno != ENOENT) return {};
        const std::optional<std::string> match = MatchIgnoringCase(current, part);
        if (!match) return {};
        current = Join(current, *match);
    }
    // A name found in a listing has not been looked at yet; a link that leads nowhere fails here.
    struct stat info {};
    if (stat(current.c_str(), &info) != 0) return {};
    return StatusOf(info, current, wantsDirectory);
}

// The folder must exist, the last component need not: a new file keeps the name as given.
std::optional<std::string> PathResolver::ResolveTarget(std::string_view path) {
    const std::optional<FoldedPath> folded = FoldDots(path);
    if (!folded || folded->wantsDirectory) return std::nullopt;
    const std::string_view name = NamePart(folded->path);
    if (name.empty() || name == "..") return std::nullopt;
    std::string folder(PathPart(folded->path));
    if (!folder.empty()) {
        const PathStatus status = Probe(folder);
        if (status.kind != EntryKind::Directory) return std::nullopt;
        folder = status.diskPath;
    }
    std::string exact = Join(folder, name);
    struct stat info {};
    // lstat, so that a symbolic link counts as the entry itself, even when it leads nowhere.
    if (lstat(exact.c_str(), &info) == 0) return exact;
    // An entry that differs only in letter case is the target, so that no second file appears
    // beside it.
    if (const std::optional<std::string> match = MatchIgnoringCase(folder, name))
        return Join(folder, *match);
    return exact;
}

std::optional<std::string> PathResolver::MatchIgnoringCase(const std::string& folder,
                                                           std::string_view name) {
    const std::optional<std::string> key = FoldCase(name);
    if (!key) return std::nullopt;
    const FolderNames& names = Listing(folder.empty() ? "." : folder);
    const auto found = names.folded.find(*key);
    if (found == names.folded.end()) return std::nullopt;
    return found->second;
}

TargetStatus PathResolver::FindInFolder(const std::string& folder, std::string_view name) {
    const FolderNames& names = Listing(folder);
    TargetStatus status;
    std::optional<std::string> onDisk;
    if (names.exact.contains(std::string(name)))
        onDisk = std::string(name);
    else
        onDisk = MatchIgnoringCase(folder, name);
    if (!onDisk) return status;
    status.diskPath = Join(folder, *onDisk);
    struct stat info {};
    if (lstat(status.diskPath.c_str(), &info) != 0) return status;
    status.kind = S_ISREG(info.st_mode)   ? EntryKind::File
                  : S_ISDIR(info.st_mode) ? EntryKind::Directory
                                          : EntryKind::Other;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.modified = info.st_mtim;
    status.id = {info.st_dev, info.st_ino};
    return status;
}

const PathResolver::FolderNames& PathResolver::Listing(const std::string& folder) {
    const auto [entry, fresh] = listings_.try_emplace(folder);
    FolderNames& names = entry->second;
    if (!fresh) return names;
    const DirHandle dir(opendir(folder.c_str()));
    if (!dir) return names;
    while (const dirent* item = readdir(dir.get())) {
        const std::string_view name = item->d_name;
        if (name == "." || name == "..") continue;
        names.exact.emplace(name);
        NoteFoldedName(names.folded, name);
    }
    return names;
}

void NoteFoldedName(std::unordered_map<std::string, std::string>& folded, std::string_view name) {
    std::optional<std::string> key = FoldCase(name);
    if (!key) return;
    const auto [slot, added] = folded.try_emplace(std::move(*key), name);
    if (!added && name < slot->second) slot->second = name;
}

PathStatus ProbePath(std::string_view path) {
    return PathResolver().Probe(path);
}

std::optional<std::string> ResolveTargetPath(std::string_view path) {
    return PathResolver().ResolveTarget(path);
}

bool FileExists(std::string_view path) {
    return ProbePath(path).kind == EntryKind::File;
}

bool DirectoryExists(std::string_view path) {
    return ProbePath(path).kind == EntryKind::Directory;
}

std::optional<FileId> FileIdAt(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

std::string VolumeRoot(std::string_view path) {
    PathResolver resolver;
    PathStatus folder = resolver.Probe(path);
    // A file, or a name not there yet, is judged by its parent, one level up and no further.
    if (folder.kind != EntryKind::Directory) {
        const std::string_view parent = PathPart(path);
        folder = resolver.Probe(parent.empty() ? "." : parent);
    }
    if (folder.kind != EntryKind::Directory) return "/";
    std::error_code error;
    // Mount points are compared as text, so links and relative parts must be resolved first.
    const std::filesystem::path canonical = std::filesystem::canonical(folder.diskPath, error);
    if (error) return "/";
    return LongestMountPrefix(ReadMountPoints(), canonical.native());
}

}  // namespace trekvoz::platform
