#include "platform/system/WorkFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/system/DirHandle.h"
#include "platform/system/ReplacingFile.h"
#include "platform/system/TargetFile.h"

namespace trekvoz::platform {

namespace {

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A folder itself, not a symbolic link to one: what is in it is on the card and ours.
bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Puts back into `folder` the whole files that a run cut off while putting the folder in order
// left in the work folder, under their own names; a name taken in the folder meanwhile keeps
// what has it.
void PutBackWholeFiles(const std::string& work, const std::string& folder) {
    const DirHandle dir(opendir(work.c_str()));
    if (!dir) return;
    while (const dirent* item = readdir(dir.get())) {
        const std::string_view name = item->d_name;
        if (name == "." || name == ".." || IsTempFileName(name)) continue;
        const std::string from = work + "/" + item->d_name;
        const std::string to = WithSlash(folder) + item->d_name;
        struct stat info {};
        if (lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (lstat(to.c_str(), &info) != 0 && errno == ENOENT)
            (void)rename(from.c_str(), to.c_str());
    }
}

}  // namespace

std::string WorkFolderPath(const std::string& folder) {
    return WithSlash(folder).append(kWorkFolderName);
}

std::string TempFolderFor(const std::string& folder) {
    std::string work = WorkFolderPath(folder);
    if (IsRealFolder(work)) return work + '/';
    return folder;
}

WorkFolder::WorkFolder(const std::string& folder) : path_(WorkFolderPath(folder)) {
    // Its name is to last before any file takes the entries after it.
    if (mkdir(path_.c_str(), 0777) == 0) (void)SyncFolderOf(path_);
    RemoveLeftoverTempFiles(folder);
    // Something else under its name (a symbolic link) is left alone, and so is what it names.
    if (!IsRealFolder(path_)) {
        path_.clear();
        return;
    }
    RemoveLeftoverTempFiles(path_);
    PutBackWholeFiles(path_, folder);
}

WorkFolder::~WorkFolder() {
    if (path_.empty()) return;
    // A folder that still holds something (a file another run is writing, one that could not
    // be put back) stays.
    if (rmdir(path_.c_str()) == 0) (void)SyncFolderOf(path_);
}

}  // namespace trekvoz::platform
