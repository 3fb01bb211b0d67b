#pragma once

#include <optional>

#include "copy/run/RunOutcome.h"
#include "media/convert/ConvertError.h"
#include "media/convert/ConvertToMp3.h"
#include "platform/write/CopyError.h"

namespace trekvoz {

// What a finished conversion lost, when it lost anything.
std::optional<ConversionDamage> DamageOf(const convert::ConvertedSong& song);

// A conversion's failure as the copy run carries it, and back.
platform::CopyError CopyErrorOf(const convert::ConvertError& error);
convert::ConvertError ConvertErrorOf(const platform::CopyError& error);

}  // namespace trekvoz
