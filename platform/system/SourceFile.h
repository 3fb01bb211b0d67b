#pragma once

#include <string_view>

#include "platform/system/RegularFile.h"

namespace trekvoz::platform {

// Opens a file the program reads, a song or any other source, to hand its descriptor to a
// library (FFmpeg, TagLib) that must never be given the path: a library opens a FIFO, and
// waits in the open, for good, when one has taken a listed file's place. The open does not
// block (OpenRegularFile), only a regular file is kept, and its reads then block as usual. A
// path spelt in other letter case, or with dot steps, is found as Windows would find it.
// On failure `error` says why: the errno of open or fstat, or the kind of file refused.
OpenedFile OpenSourceFile(std::string_view path);

// Whether the path was there but held no regular file: a folder (EISDIR), or a device, FIFO
// or socket (EINVAL).
bool RefusedAsNotRegular(const OpenedFile& file);

}  // namespace trekvoz::platform
