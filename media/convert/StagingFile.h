#pragma once

#include <string>

#include "media/convert/ConvertError.h"
#include "platform/system/UniqueFd.h"

namespace trekvoz::convert {

// Where conversions are written before they go to the card: $XDG_CACHE_HOME/trekvoz, else
// ~/.cache/trekvoz.
std::string StagingFolder();

// An unnamed file in `folder` (made when missing), open for reading and writing: a crash leaves
// nothing behind.
ConvertExpected<platform::UniqueFd> MakeStagingFile(const std::string& folder);

}  // namespace trekvoz::convert
