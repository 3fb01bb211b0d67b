#pragma once

#include <ostream>

#include "platform/text/NumberFormat.h"

namespace trekvoz::testing {

// Number formats as QLocale gives them for a few desktops.
inline const platform::NumberFormat kPointNumbers{".", ","};             // en_US
inline const platform::NumberFormat kCommaNumbers{",", "\u00a0"};        // ru_RU: no-break space
inline const platform::NumberFormat kArabicNumbers{"\u066b", "\u066c"};  // ar_EG: two bytes each

}  // namespace trekvoz::testing

namespace trekvoz::platform {

// How a test names a format in its messages.
inline void PrintTo(const NumberFormat& format, std::ostream* out) {
    *out << '"' << format.decimalPoint << "\" and \"" << format.groupSeparator << '"';
}

}  // namespace trekvoz::platform
