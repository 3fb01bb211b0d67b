#include "copy/FreeSpaceMB.h"

namespace trekvoz {
// Placeholder until the free-space query lands.
double FreeSpaceMBFromBytes(std::int64_t) {
    return 0;
}
double GetFreeSpaceMB(std::string_view) {
    return 0;
}
}  // namespace trekvoz
