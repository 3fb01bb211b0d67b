#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trekvoz::platform {

enum class EntryKind { Missing, File, Directory, Other };

struct PathStatus {
    EntryKind kind = EntryKind::Missing;
    std::uint64_t size = 0;  // bytes, for a file
    std::string diskPath;    // the path as spelt on disk, when found
};

// Looks a path up with Windows rules: "." and ".." are folded lexically, and when the exact
// name is absent each component is matched ignoring letter case (the exact spelling wins,
// else the first match in byte order). Every file service below resolves paths this way.
PathStatus ProbePath(std::string_view path);

bool FileExists(std::string_view path);  // a file, not a folder
bool DirectoryExists(std::string_view path);
bool CreateDir(std::string_view path);

// The mount point that holds `path`: the longest mount point that is a prefix of the path's
// canonical folder. "/" when nothing better is known.
std::string VolumeRoot(std::string_view path);

}  // namespace trekvoz::platform
