#pragma once

#include <string>

#include "platform/write/DestinationTraits.h"

namespace trekvoz::platform {

// Puts the file `from` under the name `to` unless something has that name already: then
// EEXIST, and both stay as they are. 0 on success, else the errno. A renameat2 with
// RENAME_NOREPLACE where the destination takes the flag; FUSE drivers built on libfuse 2 (the
// exFAT driver) answer EEXIST for a taken name and EINVAL for every free one, so EINVAL marks
// `destination` as lacking the flag, and from then on each rename looks at the name first
// (lstat). For renames that put files back or in order; a replacement (ReplacingFile) renames
// over its target on purpose.
int RenameWithoutReplacing(const std::string& from, const std::string& to,
                           DestinationTraits& destination);

}  // namespace trekvoz::platform
