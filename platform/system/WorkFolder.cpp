#include "platform/system/WorkFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/ReplacingFile.h"
#include "platform/system/TargetFile.h"

namespace trekvoz::platform {

std::string WorkFolderPath(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path.append(kWorkFolderName);
}

std::string TempFolderFor(const std::string& folder) {
    std::string work = WorkFolderPath(folder);
    struct stat info {};
    // Not through a symbolic link: the temporary file must be renamed within the card.
    if (lstat(work.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return work + '/';
    return folder;
}

WorkFolder::WorkFolder(const std::string& folder) : path_(WorkFolderPath(folder)) {
    // Its name is to last before any file takes the entries after it.
    if (mkdir(path_.c_str(), 0777) == 0) (void)SyncFolderOf(path_);
    RemoveLeftoverTempFiles(path_);
    RemoveLeftoverTempFiles(folder);
}

WorkFolder::~WorkFolder() {
    // A folder that still holds something (a file another run is writing) stays.
    if (rmdir(path_.c_str()) == 0) (void)SyncFolderOf(path_);
}

}  // namespace trekvoz::platform
