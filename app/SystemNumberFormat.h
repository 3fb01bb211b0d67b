#pragma once

#include "platform/text/NumberFormat.h"

namespace trekvoz {

// How the user's regional settings write numbers (QLocale::system()'s separators, as they
// are: ru_RU groups with a no-break space). Read once, at start-up; everything below the
// window is handed it.
platform::NumberFormat SystemNumberFormat();

}  // namespace trekvoz
