#include "platform/system/FileSystem.h"

namespace trekvoz::platform {
// Placeholder until the file services land.
PathStatus ProbePath(std::string_view) {
    return {};
}
bool FileExists(std::string_view) {
    return false;
}
bool DirectoryExists(std::string_view) {
    return false;
}
bool CreateDir(std::string_view) {
    return false;
}
std::string VolumeRoot(std::string_view) {
    return "/";
}
}  // namespace trekvoz::platform
