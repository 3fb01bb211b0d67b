#pragma once

#include <string_view>

namespace trekvoz::platform {

// Copies a file, replacing an existing target. The data goes to a temporary file beside the
// target, is flushed and renamed over it, so a failure leaves no partial file and an existing
// target untouched. A read-only target or a directory at the target is refused; a symbolic
// link there is replaced, never followed. A new file gets 0666 less the umask, a replaced one
// keeps its mode, and the source's modification time is kept, where the file system can hold
// them (a FAT card can't always: the data still counts as copied).
bool CopyFileA(std::string_view source, std::string_view target);

// Writes `bytes` as the whole content of `target` in the same safe way.
bool WriteFileReplacing(std::string_view target, std::string_view bytes);

}  // namespace trekvoz::platform
