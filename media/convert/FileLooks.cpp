#include "media/convert/FileLooks.h"

#include <sys/stat.h>

namespace trekvoz::convert {

FileKey KeyOfFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileKey{path, -1, -1};
    return FileKey{path, info.st_size,
                   info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

}  // namespace trekvoz::convert
