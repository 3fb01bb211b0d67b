#include "platform/system/FileCopy.h"

namespace trekvoz::platform {
// Placeholder until the copy lands.
bool CopyFileA(std::string_view, std::string_view) {
    return false;
}
bool WriteFileReplacing(std::string_view, std::string_view) {
    return false;
}
}  // namespace trekvoz::platform
