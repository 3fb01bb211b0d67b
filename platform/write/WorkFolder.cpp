#include "platform/write/WorkFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/write/ReplacingFile.h"
#include "platform/write/TargetFile.h"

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

}  // namespace

std::string WorkFolderPath(const std::string& folder) {
    return WithSlash(folder).append(kWorkFolderName);
}

std::string TempFolderFor(const std::string& folder) {
    std::string work = WorkFolderPath(folder);
    if (IsRealFolder(work)) return work + '/';
    return folder;
}

WorkFolder::WorkFolder(const std::string& folder, const FileIds& keep)
    : path_(WorkFolderPath(folder)) {
    // Its name is to last before any file takes the entries after it.
    if (mkdir(path_.c_str(), 0777) == 0) (void)SyncFolderOf(path_);
    RemoveLeftoverTempFiles(folder, keep);
    // Something else under its name (a symbolic link) is left alone, and so is what it names.
    if (!IsRealFolder(path_)) {
        path_.clear();
        return;
    }
    RemoveLeftoverTempFiles(path_, keep);
}

WorkFolder::~WorkFolder() {
    if (path_.empty()) return;
    // A folder that still holds something (a file another run is writing, one that could not
    // be put back) stays.
    if (rmdir(path_.c_str()) == 0) (void)SyncFolderOf(path_);
}

}  // namespace trekvoz::platform
