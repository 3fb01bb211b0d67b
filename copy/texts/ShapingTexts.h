#pragma once

#include <string>
#include <vector>

#include "copy/plan/CopyPlan.h"
#include "copy/run/RunOutcome.h"
#include "media/loudness/Loudness.h"
#include "platform/text/NumberFormat.h"

namespace trekvoz {

// The report's lines of the songs that reached the card but were not made for the player as
// set: «<source>: теги не прочитаны: …» (copied as they are), «<source>: громкость не
// выровнена: …», in plan order.
std::vector<std::string> ShapingNotices(const CopyPlan& plan, const RunOutcome& outcome);

// How loud a levelled song's source played, for the report's details: «было −23,1 LUFS, пик
// −1,2 dBTP».
std::string LoudnessText(const media::loudness::Loudness& loudness,
                         const platform::NumberFormat& format);

}  // namespace trekvoz
