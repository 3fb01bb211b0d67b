#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/system/UniqueFd.h"

namespace trekvoz::platform {

enum class EntryKind { Missing, File, Directory, Other };

// Which file an entry is: its device and inode, the same through every path that reaches it
// (a symbolic link to its folder, a bind mount, a hard link).
struct FileId {
    std::uint64_t device = 0;  // st_dev
    std::uint64_t inode = 0;

    auto operator<=>(const FileId&) const = default;
};
using FileIds = std::set<FileId>;

// Which file an entry is, and its modification time, from the same stat that found it.
// The same point in time, to the nanosecond.
inline bool SameInstant(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct FileStamp {
    std::uint64_t device = 0;  // st_dev
    std::uint64_t inode = 0;
    timespec modified{};

    FileId id() const { return {device, inode}; }
};

struct PathStatus {
    EntryKind kind = EntryKind::Missing;
    std::uint64_t size = 0;  // bytes, for a file
    std::string diskPath;    // the path as spelt on disk, when found
    FileStamp stamp;         // when found
};

// An entry that a copy would replace, as PathResolver::FindInFolder finds it.
struct TargetStatus {
    std::string diskPath;                 // as spelt on disk when an entry is there
    EntryKind kind = EntryKind::Missing;  // of the entry itself: a symbolic link is Other
    std::uint64_t size = 0;               // bytes, for a file
    timespec modified{};
    FileId id;  // of the entry itself, when one is there
};

// Looks paths up with Windows rules: "." and ".." are folded lexically, and when the exact
// name is absent each component is matched ignoring letter case (the exact spelling wins,
// else the first match in byte order). A path holding a NUL byte names nothing.
//
// One resolver remembers the folders it had to list, so a run of look-ups (one playlist
// load) lists each folder at most once. An exact path costs one stat and no listing.
class PathResolver final {
  public:
    PathStatus Probe(std::string_view path);

    // The path to create or replace: its folder resolved as Probe does, its last component
    // as spelt on disk when an entry of that name (in any letter case, a dangling symbolic
    // link too) is there, else as written. Nothing when the folder doesn't exist.
    std::optional<std::string> ResolveTarget(std::string_view path);

    // The entry `name` in `folder` (an existing folder, spelt as on disk): the exact name,
    // else one that differs in letter case. Decided from one listing of the folder per
    // resolver, so names that are not there cost no call each; an entry found is lstat'ed.
    TargetStatus FindInFolder(const std::string& folder, std::string_view name);

  private:
    struct FolderNames {
        std::unordered_set<std::string> exact;
        // Case-folded name -> the first name in byte order that folds to it.
        std::unordered_map<std::string, std::string> folded;
    };

    // stat(2) of a folded path. Look-ups come folder by folder (a playlist lists an album's
    // songs in a row), so from the second one in the same folder on, that folder is held open
    // and the name looked up in it: the kernel then walks one component, not the whole path.
    int StatPath(const std::string& path, struct stat& info);
    PathStatus ProbeIgnoringCase(const std::string& folded, bool wantsDirectory);
    std::optional<std::string> MatchIgnoringCase(const std::string& folder, std::string_view name);
    const FolderNames& Listing(const std::string& folder);

    std::unordered_map<std::string, FolderNames> listings_;
    std::string lastFolder_;        // the folder of the latest StatPath
    bool lastFolderTried_ = false;  // whether it was opened (or failed to open) already
    UniqueFd lastFolderFd_;
};

// Notes `name` of a folder's listing under its case-folded form (Utf8.h FoldCase), where the
// first name in byte order that folds to a form is kept: the one a look-up ignoring letter
// case finds.
void NoteFoldedName(std::unordered_map<std::string, std::string>& folded, std::string_view name);

// Single look-ups, each with a fresh resolver. Every file service resolves paths this way.
PathStatus ProbePath(std::string_view path);
std::optional<std::string> ResolveTargetPath(std::string_view path);

// The entry at `path` itself (a symbolic link is not followed); nothing when there is none.
std::optional<FileId> FileIdAt(const std::string& path);

bool FileExists(std::string_view path);  // a file, not a folder
bool DirectoryExists(std::string_view path);
// The mount point that holds `path`: the longest mount point that is a prefix of the path's
// canonical folder. "/" when nothing better is known.
std::string VolumeRoot(std::string_view path);

}  // namespace trekvoz::platform
