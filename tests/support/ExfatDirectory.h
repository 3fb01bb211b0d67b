#pragma once

#include <optional>
#include <string>
#include <vector>

namespace trekvoz::testing {

// The names a folder of an exFAT image holds, in the order its directory entries are stored:
// the order a player that doesn't sort walks the folder in. Read from the image itself (the
// card unmounted), as a FUSE driver may list a folder in another order while mounted.
// `folder` is relative to the root, its parts separated by '/', empty for the root; each part
// is matched exactly. Deleted entries are left out. Nothing when the image can't be read as
// exFAT or the folder isn't there.
std::optional<std::vector<std::string>> ExfatFolderEntries(const std::string& image,
                                                           const std::string& folder);

}  // namespace trekvoz::testing
